#pragma once
// The remote configuration service: defaults, a fetch, activation, fetch information and
// numeric values by key.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

enum class LastFetchStatus { Success = 0, Failure = 1, Pending = 2 };
enum class FetchFailureReason { Invalid = 0, Throttled = 1, Error = 2 };
enum class FetchTaskState { Completed, Faulted, Canceled };

struct ConfigInfo {
    LastFetchStatus lastFetchStatus = LastFetchStatus::Pending;
    FetchFailureReason lastFetchFailureReason = FetchFailureReason::Invalid;
    // Unix seconds; 0 when never.
    int64_t throttledEndTime = 0;
    int64_t fetchTime = 0;
    // Why the last fetch failed, for the log (empty after a success).
    std::string failureText;
};

class RemoteConfig {
  public:
    virtual ~RemoteConfig() = default;

    // Values read for a key the fetched document does not hold.
    virtual void setDefaults(const std::vector<std::pair<std::string, int>>& defaults) = 0;
    // Starts a fetch; `done` runs later on the main thread, from pump(), once.
    virtual void fetch(int cacheExpirationSeconds, std::function<void(FetchTaskState)> done) = 0;
    // Runs the continuations of finished fetches. Main thread, once a frame while fetching.
    virtual void pump() = 0;
    // The last fetched values become the ones read.
    virtual bool activate() = 0;
    virtual ConfigInfo info() const = 0;
    virtual double getDouble(const std::string& key) const = 0;
};

}  // namespace platform
