#pragma once
// The desktop remote configuration service: a JSON document of key -> number fetched with
// libcurl on a worker thread (http, https or file URL), with connect and total time-outs, a
// conditional GET on the last ETag, and a minimum interval between fetches that answers as
// "throttled". The continuation runs on the main thread, from pump().
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/RemoteConfig.h"

namespace platform::desktop {

class HttpRemoteConfig final : public RemoteConfig {
  public:
    struct Options {
        std::string url;               // empty: every fetch fails at once as "no source"
        std::filesystem::path folder;  // keeps the last document, its ETag and fetch time
        long connectTimeoutMs = 5000;
        long totalTimeoutMs = 10000;
        int64_t minimumFetchIntervalSeconds = 0;
        size_t maxBytes = 64 * 1024;
        std::function<int64_t()> now;  // unix seconds; the system clock when empty
    };
    explicit HttpRemoteConfig(Options options);
    ~HttpRemoteConfig() override;

    void setDefaults(const std::vector<std::pair<std::string, int>>& defaults) override;
    void fetch(int cacheExpirationSeconds, std::function<void(FetchTaskState)> done) override;
    void pump() override;
    bool activate() override;
    ConfigInfo info() const override { return info_; }
    double getDouble(const std::string& key) const override;

    // Blocks until a running fetch has finished (tests, shutdown), then pumps.
    void waitForFetch();

  private:
    struct Download {
        bool ok = false;
        bool notModified = false;
        std::string body, etag, failure;
    };
    Download download(const std::string& url, const std::string& etag) const;
    void finish(const Download& d);
    void loadState();
    void saveState() const;
    int64_t now() const;

    Options options_;
    std::map<std::string, double> defaults_, fetched_, active_;
    bool hasFetched_ = false;
    ConfigInfo info_;
    std::string etag_, cachedBody_;
    int64_t lastFetch_ = 0;

    std::function<void(FetchTaskState)> done_;
    std::optional<Download> ready_;  // a result waiting for pump()
    std::mutex lock_;                // guards result_ between the worker and pump()
    std::optional<Download> result_;
    std::thread worker_;
};

}  // namespace platform::desktop
