#pragma once
// Remote settings in the browser: the settings document (platform/DocumentRemoteConfig) got
// with the browser's fetch. A relative address is taken from the page's own; only http and
// https answers count, at most Options::maxBytes and within the time-out. The answer is picked
// up by pump() on the frame.
#include "platform/DocumentRemoteConfig.h"

namespace platform::web {

class WebRemoteConfig final : public DocumentRemoteConfig {
  public:
    struct Options : DocumentRemoteConfig::Options {
        int totalTimeoutMs = 10000;
    };
    explicit WebRemoteConfig(Options options);

  private:
    void startDownload(const std::string& url, const std::string& etag) override;
    std::optional<Download> takeDownload() override;

    int totalTimeoutMs_;
};

}  // namespace platform::web
