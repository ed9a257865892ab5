#pragma once
// Remote settings as one JSON document of key -> number, whatever carries it: the defaults,
// the last good document and its ETag kept in remote-config.json in the data folder, a minimum
// interval between fetches that answers "throttled", and the failure reasons. A front end adds
// the transport (libcurl on the desktop, the browser's fetch on the web).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/RemoteConfig.h"

namespace platform {

class DocumentRemoteConfig : public RemoteConfig {
  public:
    struct Options {
        std::string url;               // empty: every fetch fails at once as "no source"
        std::filesystem::path folder;  // keeps the last document, its ETag and fetch time
        int64_t minimumFetchIntervalSeconds = 0;
        size_t maxBytes = 64 * 1024;
        std::function<int64_t()> now;  // unix seconds; the system clock when empty
    };
    // What a transport got: a body (or "not modified"), or why not.
    struct Download {
        bool ok = false;
        bool notModified = false;
        std::string body, etag, failure;
    };

    explicit DocumentRemoteConfig(Options options);

    void setDefaults(const std::vector<std::pair<std::string, int>>& defaults) override;
    void fetch(int cacheExpirationSeconds, std::function<void(FetchTaskState)> done) override;
    void pump() override;
    bool activate() override;
    ConfigInfo info() const override { return info_; }
    double getDouble(const std::string& key) const override;

  protected:
    // Starts getting `url`, conditionally on `etag` when it is not empty. One at a time.
    virtual void startDownload(const std::string& url, const std::string& etag) = 0;
    // The finished download, once; nothing while it is on its way. Main thread.
    virtual std::optional<Download> takeDownload() = 0;
    const Options& options() const { return options_; }

  private:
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
    bool downloading_ = false;
    std::optional<Download> ready_;  // a result waiting for pump()
};

}  // namespace platform
