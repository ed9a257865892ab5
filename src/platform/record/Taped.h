/*
 * Puts a Tape between the game and its platform objects, so that a run can be repeated without the
 * machine having to give the same answers again. Questions go through Tape::answer, which in a
 * replay returns the stored value without running the lambda. Commands go through Tape::call,
 * which stores or compares the arguments but runs the lambda in both modes, so a lambda must allow
 * for a null inner object where one is possible. Continuations wait in the decorator until the
 * tape fires the matching event. Decorators on one tape share its position, so the order of the
 * game's calls across them matters. They own neither the tape nor the inner objects, and listeners
 * registered on the tape point back into them, so all of these must stay alive while events can
 * arrive.
 */
#pragma once
// The machine's interfaces on a tape: each decorator answers through its inner object while
// recording and from the file while replaying. Wrapping another interface takes one line per
// operation: `tape_.answer<T>("name", ask)` for what the game asks, `tape_.call("name", run,
// args...)` for what it tells, `relay(...)` for what the interface pushes to the game, and
// `tape_.service(...)` around a service's own code, so the lines it logs replay without it.
#include <deque>
#include <functional>
#include <string>
#include <utility>

#include "platform/AdMediation.h"
#include "platform/Analytics.h"
#include "platform/Device.h"
#include "platform/Input.h"
#include "platform/NotificationPlugin.h"
#include "platform/RemoteConfig.h"
#include "platform/SocialSdk.h"
#include "platform/StoredSettings.h"
#include "platform/Time.h"
#include "platform/record/Tape.h"

namespace platform::record {

// An SDK event: recording, the inner SDK's event is written and passed on; replaying, the tape
// fires `to` where the recording has it.
template <class... A>
void relay(Tape& tape, std::string_view channel, AdEvent<A...>* from, AdEvent<A...>& to) {
    // SDK events may declare reference parameters, while the tape decodes a payload into values,
    // so the types are decayed; event() deduces the same plain types when it writes. The lambda is
    // wrapped in std::function explicitly because listen() also deduces its parameter pack from
    // the handler, and a bare lambda would not match. `to` is held by reference and must outlive
    // the listener.
    tape.listen<std::decay_t<A>...>(channel,
                                    std::function<void(std::decay_t<A>...)>(
                                        [&to](std::decay_t<A>... args) { to.fire(args...); }));
    // While recording, an event travels from `from` through tape.event() to the listener above and
    // then to `to`, so the game hears it only by way of the tape. The channel is copied into a
    // string because the subscription outlives the view passed in.
    if (from && !tape.replaying())
        from->subscribe([&tape, ch = std::string(channel)](A... args) { tape.event(ch, args...); });
}

// The game's clock. Each reading is a record of its own, so the number of now() calls matters: if
// game code reads the clock twice where the recording has one reading, the second call meets
// whatever record comes next and the replay diverges.
class TapedClock final : public Clock {
  public:
    TapedClock(Tape& tape, Clock& inner) : tape_(tape), inner_(inner) {}
    double now() override {
        return tape_.answer<double>("clock.now", [&] { return inner_.now(); });
    }

  private:
    Tape& tape_;
    Clock& inner_;
};

// Every input frame, whoever makes it (the desktop, the bot); absent while replaying.
class TapedInput final : public InputSource {
  public:
    TapedInput(Tape& tape, InputSource* inner) : tape_(tape), inner_(inner) {}
    void poll(InputFrame& out) override {
        // The lambda fills a fresh InputFrame, so without an inner source the answer is a default
        // frame. `out` is assigned as a whole, and nothing the caller left in it survives.
        out = tape_.answer<InputFrame>("input.frame", [&] {
            InputFrame f;
            if (inner_) inner_->poll(f);
            return f;
        });
    }

  private:
    Tape& tape_;
    InputSource* inner_;
};

// The device. Its data folder, version and package name are not on the tape: the first is the
// run's own, the others are checked by the recording's header.
class TapedDevice final : public Device {
  public:
    // `openUrls` false keeps a replay of a windowed run from logging URLs the recorded run
    // handed to the desktop.
    TapedDevice(Tape& tape, Device& inner, bool openUrls = true)
        : tape_(tape), inner_(inner), openUrls_(openUrls) {}

    // Bypasses the tape, so calling it does not move the replay's position. Log lines containing
    // the path can still match, because StartReplay is told the replay's folder and compares it as
    // if it were the recorded one.
    std::filesystem::path persistentDataPath() const override {
        return inner_.persistentDataPath();
    }
    std::string appVersion() const override { return inner_.appVersion(); }
    std::string packageIdentifier() const override { return inner_.packageIdentifier(); }
    Vec2 screenSize() const override {
        // Const getters write or consume a record too: tape_ is a reference, so the method's
        // constness does not extend to the tape. An added or removed query in game code therefore
        // changes the sequence.
        return tape_.answer<Vec2>("device.screenSize", [&] { return inner_.screenSize(); });
    }
    NetworkReachability internetReachability() const override {
        return tape_.answer<NetworkReachability>("device.network",
                                                 [&] { return inner_.internetReachability(); });
    }
    void Vibrate() override {
        tape_.call("device.vibrate", [&] { inner_.Vibrate(); });
    }
    void setNeverSleep(bool on) override {
        // The value is used twice: captured for the inner device, and passed after the lambda as
        // the argument to write or compare. If the recording has true and the replay passes false,
        // the tape notes a divergence and the inner device is still called with false.
        tape_.call(
            "device.neverSleep", [&] { inner_.setNeverSleep(on); }, on);
    }
    void setTargetFrameRate(int fps) override {
        tape_.call(
            "device.targetFrameRate", [&] { inner_.setTargetFrameRate(fps); }, fps);
    }
    int targetFrameRate() const override {
        return tape_.answer<int>("device.frameRate", [&] { return inner_.targetFrameRate(); });
    }
    void OpenURL(const std::string& url) override {
        tape_.call(
            "device.openURL",
            [&] {
                // The test sits inside the lambda, so the URL is written or compared either way
                // and only the opening is skipped.
                if (openUrls_) inner_.OpenURL(url);
            },
            url);
    }
    void Quit() override {
        tape_.call("device.quit", [&] { inner_.Quit(); });
    }
    bool quitRequested() const override {
        // In a replay Quit() still reaches the inner device, but this answer comes from the tape,
        // so the game learns of the quit at the recorded point and not as soon as the inner device
        // knows of it.
        return tape_.answer<bool>("device.quitRequested", [&] { return inner_.quitRequested(); });
    }
    DateTime utcNow() const override {
        return tape_.answer<DateTime>("device.utcNow", [&] { return inner_.utcNow(); });
    }
    DateTime localNow() const override {
        // Recorded apart from utcNow, so a replay in another time zone still sees the local time
        // of the recorded run.
        return tape_.answer<DateTime>("device.localNow", [&] { return inner_.localNow(); });
    }
    float randomRange(float min, float max) override {
        // Only the drawn number is on the tape, not the bounds: a replay returns the recorded
        // number without looking at min and max. The int overload has its own channel because a
        // channel is declared with one value signature.
        return tape_.answer<float>("device.randomFloat",
                                   [&] { return inner_.randomRange(min, max); });
    }
    int randomRange(int minInclusive, int maxExclusive) override {
        return tape_.answer<int>("device.randomInt",
                                 [&] { return inner_.randomRange(minInclusive, maxExclusive); });
    }
    void showToast(const std::string& message) override {
        tape_.call(
            "device.toast", [&] { inner_.showToast(message); }, message);
    }
    // Made once per data folder; a replay's folder may not have it yet.
    std::string deviceUniqueIdentifier() const override {
        return tape_.answer<std::string>("device.uniqueId",
                                         [&] { return inner_.deviceUniqueIdentifier(); });
    }
    // On the tape as one text, a name a line (package names hold no line breaks).
    std::vector<std::string> installedPackages() const override {
        // Each name is followed by a line break, the last one included, and the loop below relies
        // on that: it only takes text that ends in one. An empty list becomes an empty text and
        // comes back as an empty list.
        std::string lines = tape_.answer<std::string>("device.installedPackages", [&] {
            std::string all;
            for (const std::string& p : inner_.installedPackages()) all += p + "\n";
            return all;
        });
        std::vector<std::string> out;
        // For "a.b\nc.d\n", the first pass has at 0 and end 3 and yields "a.b"; the second has at
        // 4 and end 7 and yields "c.d". Then at is 8, the length of the text, where find() is
        // still allowed and returns npos, which ends the loop.
        for (size_t at = 0, end; (end = lines.find('\n', at)) != std::string::npos; at = end + 1)
            out.push_back(lines.substr(at, end - at));
        return out;
    }

  private:
    Tape& tape_;
    Device& inner_;
    bool openUrls_;
};

// Stored settings. A replay starts from the recorded settings file, so `inner` answers the same;
// the tape still carries the answers and checks every write.
class TapedSettings final : public StoredSettings {
  public:
    TapedSettings(Tape& tape, StoredSettings& inner) : tape_(tape), inner_(inner) {}
    int GetInt(const std::string& key, int defaultValue = 0) override {
        // The answer holds the value alone, without the key or the default, so a replay matches
        // reads by their place in the sequence. The key matters again only when the inner settings
        // are asked, after a divergence for instance.
        return tape_.answer<int>("settings.getInt",
                                 [&] { return inner_.GetInt(key, defaultValue); });
    }
    void SetInt(const std::string& key, int value) override {
        // The write is performed in a replay as well. This keeps the inner settings in step with
        // the game, so that they can take over the answers once the tape no longer gives them.
        tape_.call(
            "settings.setInt", [&] { inner_.SetInt(key, value); }, key, value);
    }
    std::string GetString(const std::string& key, const std::string& defaultValue = "") override {
        return tape_.answer<std::string>("settings.getString",
                                         [&] { return inner_.GetString(key, defaultValue); });
    }
    void SetString(const std::string& key, const std::string& value) override {
        tape_.call(
            "settings.setString", [&] { inner_.SetString(key, value); }, key, value);
    }
    bool HasKey(const std::string& key) override {
        return tape_.answer<bool>("settings.hasKey", [&] { return inner_.HasKey(key); });
    }
    void DeleteKey(const std::string& key) override {
        tape_.call(
            "settings.deleteKey", [&] { inner_.DeleteKey(key); }, key);
    }

  private:
    Tape& tape_;
    StoredSettings& inner_;
};

// The ad mediation SDK. Replaying, `inner` may be the house network as a stand-in that only
// draws: it takes the game's calls, its answers and events come from the tape.
class TapedAdMediation final : public AdMediation {
  public:
    TapedAdMediation(Tape& tape, AdMediation* inner) : tape_(tape), inner_(inner) {
        AdMediation* in = tape.replaying() ? nullptr : inner;
        relay(tape, "ads.sdkInitialized", in ? &in->sdkInitialized : nullptr, sdkInitialized);
// The argument serves as both member name and channel name: bannerLoaded gives "ads.bannerLoaded".
// Renaming an event therefore renames its channel, and existing recordings would no longer match.
// The test on `in` comes before the member's address is taken, because that must not be done
// through a null pointer.
#define QUILLORA_RELAY(event) relay(tape, "ads." #event, in ? &in->event : nullptr, event)
        QUILLORA_RELAY(interstitialLoaded);
        QUILLORA_RELAY(interstitialLoadFailed);
        QUILLORA_RELAY(interstitialDisplayed);
        QUILLORA_RELAY(interstitialDisplayFailed);
        QUILLORA_RELAY(interstitialHidden);
        QUILLORA_RELAY(interstitialClicked);
        QUILLORA_RELAY(rewardedLoaded);
        QUILLORA_RELAY(rewardedLoadFailed);
        QUILLORA_RELAY(rewardedDisplayFailed);
        QUILLORA_RELAY(rewardedDisplayed);
        QUILLORA_RELAY(rewardedClicked);
        QUILLORA_RELAY(rewardedHidden);
        QUILLORA_RELAY(rewardedReceivedReward);
        QUILLORA_RELAY(bannerLoaded);
#undef QUILLORA_RELAY
    }

    void setSdkKey(const std::string& key) override {
        tape_.call(
            "ads.setSdkKey",
            [&] {
                if (inner_) inner_->setSdkKey(key);
            },
            key);
    }
    void initializeSdk() override {
        tape_.call("ads.initializeSdk", [&] {
            if (inner_) inner_->initializeSdk();
        });
    }
    void loadInterstitial(const std::string& unit) override {
        tape_.call(
            "ads.loadInterstitial",
            [&] {
                if (inner_) inner_->loadInterstitial(unit);
            },
            unit);
    }
    bool isInterstitialReady(const std::string& unit) override {
        // Without an inner SDK the && stops early and the answer is false, so the game sees no ad
        // ready instead of a null access.
        return tape_.answer<bool>("ads.isInterstitialReady",
                                  [&] { return inner_ && inner_->isInterstitialReady(unit); });
    }
    void showInterstitial(const std::string& unit) override {
        tape_.call(
            "ads.showInterstitial",
            [&] {
                if (inner_) inner_->showInterstitial(unit);
            },
            unit);
    }
    void loadRewarded(const std::string& unit) override {
        tape_.call(
            "ads.loadRewarded",
            [&] {
                if (inner_) inner_->loadRewarded(unit);
            },
            unit);
    }
    bool isRewardedReady(const std::string& unit) override {
        return tape_.answer<bool>("ads.isRewardedReady",
                                  [&] { return inner_ && inner_->isRewardedReady(unit); });
    }
    void showRewarded(const std::string& unit) override {
        tape_.call(
            "ads.showRewarded",
            [&] {
                if (inner_) inner_->showRewarded(unit);
            },
            unit);
    }
    void createBanner(const std::string& unit, AdViewPosition position) override {
        tape_.call(
            "ads.createBanner",
            [&] {
                if (inner_) inner_->createBanner(unit, position);
            },
            unit);
    }
    void setBannerBackgroundColor(const std::string& unit, AdColor color) override {
        // The colour goes on the tape as four values after the unit, so a difference in a single
        // component, such as alpha alone, counts as a divergence. Their order is part of the
        // recorded layout.
        tape_.call(
            "ads.bannerColor",
            [&] {
                if (inner_) inner_->setBannerBackgroundColor(unit, color);
            },
            unit, color.r, color.g, color.b, color.a);
    }
    void showBanner(const std::string& unit) override {
        tape_.call(
            "ads.showBanner",
            [&] {
                if (inner_) inner_->showBanner(unit);
            },
            unit);
    }
    void hideBanner(const std::string& unit) override {
        tape_.call(
            "ads.hideBanner",
            [&] {
                if (inner_) inner_->hideBanner(unit);
            },
            unit);
    }
    void createMRec(const std::string& unit, AdViewPosition position) override {
        tape_.call(
            "ads.createMRec",
            [&] {
                if (inner_) inner_->createMRec(unit, position);
            },
            unit);
    }
    void showMRec(const std::string& unit) override {
        tape_.call(
            "ads.showMRec",
            [&] {
                if (inner_) inner_->showMRec(unit);
            },
            unit);
    }
    void hideMRec(const std::string& unit) override {
        tape_.call(
            "ads.hideMRec",
            [&] {
                if (inner_) inner_->hideMRec(unit);
            },
            unit);
    }
    AdInfo adInfo(const std::string& unit) override {
        // Without an inner SDK the game gets a default AdInfo, so the result is a value in every
        // case.
        return tape_.answer<AdInfo>("ads.adInfo",
                                    [&] { return inner_ ? inner_->adInfo(unit) : AdInfo{}; });
    }
    float bannerHeight(const std::string& unit) override {
        return tape_.answer<float>("ads.bannerHeight",
                                   [&] { return inner_ ? inner_->bannerHeight(unit) : 0.0f; });
    }

  private:
    Tape& tape_;
    // Not owned and may be null. Unlike the service decorators below, this one can have an inner
    // object during a replay, so a non-null pointer does not mean that the run is recording.
    AdMediation* inner_;
};

// The analytics service; `inner` is null while replaying. What the game logs is checked on
// replay; the dependency check's answer may come on any thread and reaches the game at the start
// of a frame on the main thread, on the tape with that frame.
class TapedAnalytics final : public Analytics {
  public:
    TapedAnalytics(Tape& tape, Analytics* inner) : tape_(tape), inner_(inner) {
        // The listener is registered in both modes, since it is the one way an answer reaches the
        // game. It captures `this`, so the decorator must live as long as the tape can deliver
        // events.
        tape.listen<DependencyStatus>(
            "analytics.dependencies",
            std::function<void(DependencyStatus)>([this](DependencyStatus s) {
                // An answer with no request waiting is dropped, as front() on an empty deque is
                // undefined.
                if (waiting_.empty()) return;
                // The continuation is moved out and removed before it runs, so it may start
                // another check, which adds to the same queue, without disturbing its own entry.
                // An empty continuation still uses up its place, which keeps later answers matched
                // to their requests.
                auto done = std::move(waiting_.front());
                waiting_.pop_front();
                if (done) done(s);
            }));
    }

    void logEvent(const std::string& name,
                  const std::vector<AnalyticsParameter>& parameters) override {
        tape_.call(
            "analytics.logEvent",
            [&] {
                // The service() scope is inside the call, so the call's record comes first and the
                // lines the service logs follow it as events. A replay without an inner service
                // writes those lines from the tape once the call has been checked.
                if (inner_) tape_.service([&] { inner_->logEvent(name, parameters); });
            },
            name, parameters);
    }
    void setUserProperty(const std::string& name, const std::string& value) override {
        tape_.call(
            "analytics.userProperty",
            [&] {
                if (inner_) tape_.service([&] { inner_->setUserProperty(name, value); });
            },
            name, value);
    }
    void setUserId(const std::string& id) override {
        tape_.call(
            "analytics.userId",
            [&] {
                if (inner_) tape_.service([&] { inner_->setUserId(id); });
            },
            id);
    }
    void checkAndFixDependencies(std::function<void(DependencyStatus)> done) override {
        // Queued before the call, because the service may answer at once: the event then fires
        // inside this call, and the listener would find an empty queue and drop the answer.
        waiting_.push_back(std::move(done));
        tape_.call("analytics.checkDependencies", [&] {
            if (inner_ && !tape_.replaying())
                tape_.service([&] {
                    // The service is handed this small callback and not the game's continuation,
                    // which stays in waiting_. It captures the tape itself and not `this`, and it
                    // may run on any thread because event() holds answers from other threads until
                    // a frame begins.
                    inner_->checkAndFixDependencies([&tape = tape_](DependencyStatus s) {
                        tape.event("analytics.dependencies", s);
                    });
                });
        });
    }

  private:
    Tape& tape_;
    Analytics* inner_;
    // Continuations in the order of the requests. The event carries no request id, so answers are
    // paired by order: with A and B waiting, the first answer goes to A and the second to B.
    std::deque<std::function<void(DependencyStatus)>> waiting_;
};

// The remote configuration service; `inner` is null while replaying. The fetch's continuation
// runs from pump() on the main thread, inside the pump's call, which is where the tape has it.
class TapedRemoteConfig final : public RemoteConfig {
  public:
    TapedRemoteConfig(Tape& tape, RemoteConfig* inner) : tape_(tape), inner_(inner) {
        // Gives each result to the oldest waiting fetch, removing it from the queue first so that
        // the continuation can call fetch() again.
        tape.listen<FetchTaskState>("remoteConfig.fetched",
                                    std::function<void(FetchTaskState)>([this](FetchTaskState s) {
                                        if (waiting_.empty()) return;
                                        auto done = std::move(waiting_.front());
                                        waiting_.pop_front();
                                        if (done) done(s);
                                    }));
    }

    void setDefaults(const std::vector<std::pair<std::string, int>>& defaults) override {
        tape_.call(
            "remoteConfig.setDefaults",
            [&] {
                if (inner_) tape_.service([&] { inner_->setDefaults(defaults); });
            },
            defaults);
    }
    void fetch(int cacheExpirationSeconds, std::function<void(FetchTaskState)> done) override {
        // Must come before the call, so that a result delivered while fetch() is still running
        // finds its continuation.
        waiting_.push_back(std::move(done));
        tape_.call(
            "remoteConfig.fetch",
            [&] {
                // In a replay no fetch is started: the expiry time is only compared, and the
                // result arrives as a recorded event.
                if (inner_ && !tape_.replaying())
                    tape_.service([&] {
                        inner_->fetch(cacheExpirationSeconds, [&tape = tape_](FetchTaskState s) {
                            tape.event("remoteConfig.fetched", s);
                        });
                    });
            },
            cacheExpirationSeconds);
    }
    void pump() override {
        // Every pump is a record, even one that completes nothing, so the game has to pump as
        // often as it did when recorded. When a fetch completes here, its event is written after
        // the pump's record. In a replay the lambda does nothing without an inner service, and
        // call() then fires that event, which runs the continuation at the same point.
        tape_.call("remoteConfig.pump", [&] {
            if (inner_) tape_.service([&] { inner_->pump(); });
        });
    }
    bool activate() override {
        return tape_.answer<bool>("remoteConfig.activate", [&] {
            // answer() writes its record after the lambda returns, so lines logged while
            // activating stand before the answer on the tape. A replay writes those lines first
            // and then returns the recorded result.
            return inner_ && tape_.service([&] { return inner_->activate(); });
        });
    }
    ConfigInfo info() const override {
        return tape_.answer<ConfigInfo>("remoteConfig.info", [&] {
            return inner_ ? tape_.service([&] { return inner_->info(); }) : ConfigInfo{};
        });
    }
    double getDouble(const std::string& key) const override {
        // As with settings, the key is not recorded; without an inner service the value is 0.0.
        return tape_.answer<double>("remoteConfig.getDouble", [&] {
            return inner_ ? tape_.service([&] { return inner_->getDouble(key); }) : 0.0;
        });
    }

  private:
    Tape& tape_;
    RemoteConfig* inner_;
    // Fetches not yet answered, oldest first; results carry no id and are paired by this order.
    std::deque<std::function<void(FetchTaskState)>> waiting_;
};

// The notification plugin; `inner` is null while replaying (nothing is scheduled on the
// machine), and the launch tag is an answer.
class TapedNotifications final : public NotificationPlugin {
  public:
    TapedNotifications(Tape& tape, NotificationPlugin* inner) : tape_(tape), inner_(inner) {}

    void schedule(int id, const std::string& title, const std::string& message, int delaySeconds,
                  const std::string& tag, NotificationKind kind) override {
        // All six arguments are compared, so a changed text, delay or tag is found in a replay
        // although nothing is scheduled there.
        tape_.call(
            "notifications.schedule",
            [&] {
                if (inner_)
                    tape_.service(
                        [&] { inner_->schedule(id, title, message, delaySeconds, tag, kind); });
            },
            id, title, message, delaySeconds, tag, kind);
    }
    void cancelScheduled(int id) override {
        tape_.call(
            "notifications.cancel",
            [&] {
                if (inner_) tape_.service([&] { inner_->cancelScheduled(id); });
            },
            id);
    }
    void clearShown() override {
        tape_.call("notifications.clearShown", [&] {
            if (inner_) tape_.service([&] { inner_->clearShown(); });
        });
    }
    std::string takeLaunchTag() override {
        return tape_.answer<std::string>("notifications.launchTag", [&] {
            // Both branches give a std::string by value, so without a plugin the game gets an
            // empty tag.
            return inner_ ? tape_.service([&] { return inner_->takeLaunchTag(); }) : std::string{};
        });
    }

  private:
    Tape& tape_;
    NotificationPlugin* inner_;
};

// The social SDK; `inner` is null while replaying. Its start-up answer is an event.
class TapedSocial final : public SocialSdk {
  public:
    TapedSocial(Tape& tape, SocialSdk* inner) : tape_(tape), inner_(inner) {
        // The event has no arguments, so its place on the tape is all it tells: one event releases
        // one waiting init(), the oldest.
        tape.listen<>("social.initialized", std::function<void()>([this] {
                          if (waiting_.empty()) return;
                          auto done = std::move(waiting_.front());
                          waiting_.pop_front();
                          if (done) done();
                      }));
    }
    bool isInitialized() const override {
        // Separate from the start-up event: asking this consumes an answer record and does not
        // release a continuation waiting in init().
        return tape_.answer<bool>("social.isInitialized", [&] {
            return inner_ && tape_.service([&] { return inner_->isInitialized(); });
        });
    }
    void init(std::function<void()> done) override {
        // Queued first because the SDK may report completion from within init() itself, and the
        // listener needs the continuation to be there by then.
        waiting_.push_back(std::move(done));
        tape_.call("social.init", [&] {
            // A replay starts no SDK; call() checks that init was called here, and the recorded
            // event later runs the continuation.
            if (inner_ && !tape_.replaying())
                tape_.service(
                    [&] { inner_->init([&tape = tape_] { tape.event("social.initialized"); }); });
        });
    }
    void activateApp() override {
        tape_.call("social.activateApp", [&] {
            if (inner_) tape_.service([&] { inner_->activateApp(); });
        });
    }

  private:
    Tape& tape_;
    SocialSdk* inner_;
    // Start-up continuations still waiting, in the order of the init() calls; an entry leaves the
    // queue just before it runs.
    std::deque<std::function<void()>> waiting_;
};

}  // namespace platform::record
