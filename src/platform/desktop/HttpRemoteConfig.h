#pragma once
// The desktop remote configuration service: the settings document (platform/DocumentRemoteConfig)
// fetched with libcurl on a worker thread (http, https or file URL), with connect and total
// time-outs and a conditional GET on the last ETag. The continuation runs on the main thread,
// from pump().
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/DocumentRemoteConfig.h"

namespace platform::desktop {

class HttpRemoteConfig final : public DocumentRemoteConfig {
  public:
    struct Options : DocumentRemoteConfig::Options {
        long connectTimeoutMs = 5000;
        long totalTimeoutMs = 10000;
    };
    explicit HttpRemoteConfig(Options options);
    ~HttpRemoteConfig() override;

    // Blocks until a running fetch has finished (tests, shutdown), then pumps.
    void waitForFetch();

  private:
    void startDownload(const std::string& url, const std::string& etag) override;
    std::optional<Download> takeDownload() override;
    Download download(const std::string& url, const std::string& etag) const;

    long connectTimeoutMs_, totalTimeoutMs_;
    std::mutex lock_;  // guards result_ between the worker and pump()
    std::optional<Download> result_;
    std::thread worker_;
};

}  // namespace platform::desktop
