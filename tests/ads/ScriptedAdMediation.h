/*
 * Turns calls on the ad interface into a log of strings that a test can compare. Requests are
 * appended in call order, while the readiness and info queries leave no entry. Loading does not
 * change readiness: the test sets a flag itself, the code under test sees it through the ready
 * query, and the matching show clears it again.
 */
#pragma once
// An ad SDK the test drives by hand: it records every request, reports whatever readiness the
// test sets, and fires events only when the test calls fire() on them.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/AdMediation.h"

class ScriptedAdMediation final : public platform::AdMediation {
  public:
    std::vector<std::string> calls;  // "loadInterstitial <unit>", "showBanner <unit>", ...
    bool interstitialReady = false;
    bool rewardedReady = false;
    platform::AdInfo info{"TestNetwork", "unit-from-sdk", 0.0125};

    void setSdkKey(const std::string& key) override { calls.push_back("setSdkKey " + key); }
    void initializeSdk() override { calls.push_back("initializeSdk"); }
    void loadInterstitial(const std::string& id) override {
        calls.push_back("loadInterstitial " + id);
    }
    // The unit id is ignored, so one flag answers for whichever unit is asked about.
    bool isInterstitialReady(const std::string&) override { return interstitialReady; }
    void showInterstitial(const std::string& id) override {
        calls.push_back("showInterstitial " + id);
        // One show uses up the ad: the test must set the flag again before another counts as
        // ready.
        interstitialReady = false;
    }
    void loadRewarded(const std::string& id) override { calls.push_back("loadRewarded " + id); }
    bool isRewardedReady(const std::string&) override { return rewardedReady; }
    void showRewarded(const std::string& id) override {
        calls.push_back("showRewarded " + id);
        rewardedReady = false;
    }
    void createBanner(const std::string& id, platform::AdViewPosition) override {
        calls.push_back("createBanner " + id);
    }
    void setBannerBackgroundColor(const std::string& id, platform::AdColor c) override {
        // Black must also be opaque: {0, 0, 0, 1} logs "black", but {0, 0, 0, 0} logs "other".
        bool black = c.r == 0 && c.g == 0 && c.b == 0 && c.a == 1;
        calls.push_back(std::string("setBannerBackgroundColor ") + (black ? "black " : "other ") +
                        id);
    }
    void showBanner(const std::string& id) override { calls.push_back("showBanner " + id); }
    void hideBanner(const std::string& id) override { calls.push_back("hideBanner " + id); }
    void createMRec(const std::string& id, platform::AdViewPosition) override {
        calls.push_back("createMRec " + id);
    }
    void showMRec(const std::string& id) override { calls.push_back("showMRec " + id); }
    void hideMRec(const std::string& id) override { calls.push_back("hideMRec " + id); }
    platform::AdInfo adInfo(const std::string&) override { return info; }

    // Compares whole entries, so "showBanner" without its unit does not match "showBanner x" and
    // counts 0.
    int count(const std::string& call) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }
};
