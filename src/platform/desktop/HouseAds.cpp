/*
 * Simulates an ad network inside the process. ParseHouseAdsConfig turns a JSON text into checked
 * settings, and HouseAds plays them out: loads, shows and view refreshes queue closures through
 * after(), and update() advances the clock and runs those that are due. A full-screen unit goes
 * from Idle to Loading to Loaded and back to Idle when it is shown, while a banner or MREC keeps
 * reloading once created. Without regular update() calls no load is answered and no countdown
 * moves.
 */
#include "platform/desktop/HouseAds.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/Log.h"

namespace platform::desktop {

namespace {

using nlohmann::json;

// Reads one field into `out` when it is there and sound; otherwise logs why it kept the default.
class FieldReader {
  public:
    // Both arguments are kept as references, so the document and the source name must outlive the
    // reader.
    FieldReader(const json& doc, const std::string& source) : doc_(doc), source_(source) {}

    void number(const char* key, double& out, double lo, double hi) {
        const json* v = find(key);
        if (!v) return;
        // The type test comes first because get<double>() throws on a value that is not a number.
        // Both bounds are allowed: for a range of 0 to 1, 1 passes and 1.5 is rejected.
        if (!v->is_number() || !std::isfinite(v->get<double>()) || v->get<double>() < lo ||
            v->get<double>() > hi) {
            std::ostringstream why;
            why << "must be a number from " << lo << " to " << hi;
            reject(key, why.str(), out);
            return;
        }
        out = v->get<double>();
    }
    void integer(const char* key, int& out) {
        const json* v = find(key);
        if (!v) return;
        // The parser stores 3.0 as floating point, so it is rejected here although its value is
        // whole.
        if (!v->is_number_integer() || v->get<int64_t>() < INT32_MIN ||
            v->get<int64_t>() > INT32_MAX) {
            reject(key, "must be a whole number", out);
            return;
        }
        out = static_cast<int>(v->get<int64_t>());
    }
    void seed(const char* key, uint32_t& out) {
        const json* v = find(key);
        if (!v) return;
        // Read as 64 bits so that the upper half of the unsigned range, which does not fit an int,
        // can be compared before the cast.
        if (!v->is_number_integer() || v->get<int64_t>() < 0 || v->get<int64_t>() > UINT32_MAX) {
            reject(key, "must be a whole number from 0 to 4294967295", out);
            return;
        }
        out = static_cast<uint32_t>(v->get<int64_t>());
    }
    void flag(const char* key, bool& out) {
        const json* v = find(key);
        if (!v) return;
        if (!v->is_boolean()) {
            reject(key, "must be true or false", out);
            return;
        }
        out = v->get<bool>();
    }
    void text(const char* key, std::string& out) {
        const json* v = find(key);
        if (!v) return;
        if (!v->is_string() || v->get<std::string>().empty() || v->get<std::string>().size() > 64) {
            reject(key, "must be a text of 1 to 64 characters", out);
            return;
        }
        out = v->get<std::string>();
    }
    void unknownFields(const std::vector<std::string>& known) {
        for (auto it = doc_.begin(); it != doc_.end(); ++it)
            if (std::find(known.begin(), known.end(), it.key()) == known.end())
                Log::write(source_ + ": unknown field \"" + it.key() + "\" ignored");
    }

  private:
    // Null means the key is absent, which callers accept silently. An explicit JSON null is found,
    // fails the caller's type test and is logged.
    const json* find(const char* key) const {
        auto it = doc_.find(key);
        return it == doc_.end() ? nullptr : &*it;
    }
    // Callers pass their untouched output as `kept`, so the line shows the default that stays in
    // force; boolalpha prints a flag as true or false.
    template <class T>
    void reject(const char* key, const std::string& why, const T& kept) {
        std::ostringstream line;
        line << std::boolalpha << source_ << ": \"" << key << "\" " << why << "; using the default "
             << kept;
        Log::write(line.str());
    }

    const json& doc_;
    const std::string& source_;
};

}  // namespace

HouseAdsConfig ParseHouseAdsConfig(const std::string& text, const std::string& source) {
    HouseAdsConfig c;
    // The last argument turns exceptions off: malformed text gives a discarded value, which the
    // next test catches.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        Log::write(source + ": not a JSON object; the house ads use their defaults");
        return c;
    }
    FieldReader r(doc, source);
    r.text("network_name", c.networkName);
    r.number("fill_rate", c.fillRate, 0, 1);
    r.number("load_latency", c.loadLatency, 0, 600);
    r.integer("load_error_code", c.loadErrorCode);
    r.number("display_fail_rate", c.displayFailRate, 0, 1);
    r.integer("display_error_code", c.displayErrorCode);
    r.flag("silent_display", c.silentDisplay);
    r.number("revenue", c.revenue, 0, 1000);
    r.number("interstitial_countdown", c.interstitialCountdown, 0, 60);
    r.number("rewarded_seconds", c.rewardedSeconds, 0, 120);
    // The lower bound of 1 matters: loadView() queues its next run by this delay, and with 0 that
    // run would be due at once, so the loop in update() would never end.
    r.number("banner_refresh", c.bannerRefresh, 1, 3600);
    r.seed("seed", c.seed);
    // This list must match the reads above; a field left out of it would be applied and still
    // logged as unknown.
    r.unknownFields({"network_name", "fill_rate", "load_latency", "load_error_code",
                     "display_fail_rate", "display_error_code", "silent_display", "revenue",
                     "interstitial_countdown", "rewarded_seconds", "banner_refresh", "seed"});
    return c;
}

HouseAdsConfig LoadHouseAdsConfig(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    // An existing but empty file gets this far and is logged as not being a JSON object, unlike a
    // missing one.
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return ParseHouseAdsConfig(text, path);
}

const std::vector<HouseAds::Creative>& HouseAds::Creatives() {
    static const std::vector<Creative> list = {
        {"NEW PEN: BERRY", "Draw every shape in purple and pink", "art/ads/pen.svg",
         "GET IT IN THE SHOP"},
        {"120 SHAPES TO TRACE", "Houses, rockets, hearts and more", "art/ads/levels.svg",
         "PLAY THE NEXT ONE"},
        {"A GIFT EVERY DAY", "Come back tomorrow for free gems", "art/ads/gift.svg",
         "SEE TODAY'S GIFT"},
    };
    return list;
}

// The generator is seeded from config_, as the parameter has already been moved from. This relies
// on config_ being declared before rng_.
HouseAds::HouseAds(HouseAdsConfig config) : config_(std::move(config)), rng_(config_.seed) {}

// Queues fn relative to the clock of the latest update(): at 10 with a delay of 0.5 it is due at
// 10.5. A negative delay counts as 0, and the order number keeps closures with equal times in the
// order they were queued.
void HouseAds::after(double seconds, std::function<void()> fn) {
    pending_.push_back({now_ + std::max(0.0, seconds), nextOrder_++, std::move(fn)});
}

// Certain outcomes return without using a random number, so rates of 0 or 1 do not shift the
// sequence that other draws see.
bool HouseAds::draw(double rate) {
    if (rate >= 1) return true;
    if (rate <= 0) return false;
    return std::uniform_real_distribution<double>(0, 1)(rng_) < rate;
}

void HouseAds::update(double now) {
    // The clock never runs backwards, even if the caller passes an earlier time.
    now_ = std::max(now_, now);
    // Events may schedule more events; those due now run in this same update, in order.
    for (;;) {
        auto due = std::min_element(pending_.begin(), pending_.end(),
                                    [](const Pending& a, const Pending& b) {
                                        return a.at != b.at ? a.at < b.at : a.order < b.order;
                                    });
        if (due == pending_.end() || due->at > now_) break;
        // The closure is moved out and its entry erased before the call, because it may push to
        // pending_ and invalidate the iterator.
        std::function<void()> fn = std::move(due->fn);
        pending_.erase(due);
        fn();
    }
    // The rewarded video has run to its end: the reward is earned once.
    if (screen_.card == Card::Rewarded && !screen_.rewardGranted && countdownLeft() <= 0) {
        // Marked before the event fires, so the next update() does not grant it again. Running
        // after the queue also lets a waiting display event come before the reward, even with a
        // length of 0.
        screen_.rewardGranted = true;
        rewardedReceivedReward.fire(screen_.adUnitId, AdReward{"hint", 1});
    }
}

// A rewarded card shown at 12 with a length of 5 has 2.5 left at 14.5. With no card up the length
// and start are both 0, so the result is 0.
double HouseAds::countdownLeft() const {
    double length = screen_.card == Card::Rewarded       ? config_.rewardedSeconds
                    : screen_.card == Card::Interstitial ? config_.interstitialCountdown
                                                         : 0;
    return std::max(0.0, screen_.shownAt + length - now_);
}

bool HouseAds::canClose() const {
    if (screen_.card == Card::Rewarded) return true;
    return screen_.card == Card::Interstitial && countdownLeft() <= 0;
}

bool HouseAds::closeCard() {
    if (!canClose()) return false;
    // The screen is emptied before the hidden event, so a handler already finds no card up and can
    // show the next ad. The local copy keeps the unit id for the event.
    Screen closed = std::exchange(screen_, Screen{});
    bool early = closed.card == Card::Rewarded && !closed.rewardGranted;
    if (closed.card == Card::Interstitial)
        interstitialHidden.fire(closed.adUnitId);
    else
        rewardedHidden.fire(closed.adUnitId);
    return early;
}

// The event fires within this call; the card stays up and its countdown goes on.
void HouseAds::clickCard() {
    if (screen_.card == Card::Interstitial) interstitialClicked.fire(screen_.adUnitId);
    if (screen_.card == Card::Rewarded) rewardedClicked.fire(screen_.adUnitId);
}

void HouseAds::setSdkKey(const std::string& /*key*/) {}

void HouseAds::initializeSdk() {
    // A repeated call queues no second event.
    if (initialized_) return;
    initialized_ = true;
    after(0, [this] { sdkInitialized.fire(); });
}

void HouseAds::load(std::map<std::string, FullScreenUnit>& units, const std::string& id,
                    const AdEvent<const std::string&>& loaded,
                    const AdEvent<const std::string&, int>& failed) {
    FullScreenUnit& u = units[id];
    // One answer per ad: a request while one is on its way or loaded adds nothing.
    if (u.state != UnitState::Idle) return;
    u.state = UnitState::Loading;
    // The closure runs in a later update(), so the id is copied, while the map and the events are
    // held by reference. Callers must pass ones that live as long as this object, as its own
    // members do.
    after(config_.loadLatency, [this, &units, id, &loaded, &failed] {
        FullScreenUnit& unit = units[id];
        if (unit.state != UnitState::Loading) return;
        if (draw(config_.fillRate)) {
            // The state is set before the event, so a handler may show the ad at once.
            unit.state = UnitState::Loaded;
            // One counter serves interstitials and rewarded ads together and moves only on a fill:
            // with three creatives, the fourth filled load gets 3 % 3 = 0 again.
            unit.creative = nextCreative_++ % static_cast<int>(Creatives().size());
            loaded.fire(id);
        } else {
            // Back to Idle before the event, so a handler can ask for another load straight away.
            unit.state = UnitState::Idle;
            failed.fire(id, config_.loadErrorCode);
        }
    });
}

void HouseAds::loadInterstitial(const std::string& adUnitId) {
    load(interstitials_, adUnitId, interstitialLoaded, interstitialLoadFailed);
}

// Any full-screen card, of either kind, makes this false. Using find() keeps a mere question from
// adding a unit to the map.
bool HouseAds::isInterstitialReady(const std::string& adUnitId) {
    auto it = interstitials_.find(adUnitId);
    return it != interstitials_.end() && it->second.state == UnitState::Loaded &&
           screen_.card == Card::None;
}

void HouseAds::showInterstitial(const std::string& adUnitId) {
    if (!isInterstitialReady(adUnitId)) {
        // Code -24 reports a show that was not ready, apart from the configurable code of a failed
        // draw.
        after(0, [this, adUnitId] { interstitialDisplayFailed.fire(adUnitId, -24); });
        return;
    }
    FullScreenUnit& u = interstitials_[adUnitId];
    u.state = UnitState::Idle;  // the ad is used up; the game asks for the next one
    // The unit is already Idle here, so a failed display uses up the ad as well.
    if (draw(config_.displayFailRate)) {
        after(0, [this, adUnitId] {
            interstitialDisplayFailed.fire(adUnitId, config_.displayErrorCode);
        });
        return;
    }
    // The countdown starts from this time, before the display event has been fired.
    screen_ = Screen{Card::Interstitial, adUnitId, u.creative, now_, false};
    if (config_.silentDisplay) return;
    // If another show takes a new number before this closure runs, the older display event is
    // dropped. Both kinds of card share the counter.
    uint64_t serial = ++showSerial_;
    after(0, [this, adUnitId, serial] {
        if (serial == showSerial_) interstitialDisplayed.fire(adUnitId);
    });
}

void HouseAds::loadRewarded(const std::string& adUnitId) {
    load(rewarded_, adUnitId, rewardedLoaded, rewardedLoadFailed);
}

bool HouseAds::isRewardedReady(const std::string& adUnitId) {
    auto it = rewarded_.find(adUnitId);
    return it != rewarded_.end() && it->second.state == UnitState::Loaded &&
           screen_.card == Card::None;
}

// Follows the same steps as showInterstitial(). The new Screen starts with its reward not granted,
// and update() grants it when the countdown ends.
void HouseAds::showRewarded(const std::string& adUnitId) {
    if (!isRewardedReady(adUnitId)) {
        after(0, [this, adUnitId] { rewardedDisplayFailed.fire(adUnitId, -24); });
        return;
    }
    FullScreenUnit& u = rewarded_[adUnitId];
    u.state = UnitState::Idle;
    if (draw(config_.displayFailRate)) {
        after(0,
              [this, adUnitId] { rewardedDisplayFailed.fire(adUnitId, config_.displayErrorCode); });
        return;
    }
    screen_ = Screen{Card::Rewarded, adUnitId, u.creative, now_, false};
    if (config_.silentDisplay) return;
    uint64_t serial = ++showSerial_;
    after(0, [this, adUnitId, serial] {
        if (serial == showSerial_) rewardedDisplayed.fire(adUnitId);
    });
}

// `unit` is held by reference across runs. That works because map entries keep their address when
// others are added, and these maps never erase any.
void HouseAds::loadView(ViewUnit& unit, const std::string& id, bool banner, double delay) {
    after(delay, [this, &unit, id, banner] {
        if (draw(config_.fillRate)) {
            // Stays true after a later miss, so the previous creative remains up; a miss fires no
            // event here.
            unit.loaded = true;
            // Each view steps through the creatives by its own counter: 0, 1, 2, then 0 again.
            int n = static_cast<int>(Creatives().size());
            (banner ? bannerCreative_ : mrecCreative_) = unit.creative++ % n;
            if (banner) bannerLoaded.fire(id);
        }
        // Banners and MRECs reload by themselves, filled or not.
        loadView(unit, id, banner, config_.bannerRefresh);
    });
}

void HouseAds::createBanner(const std::string& adUnitId, AdViewPosition /*position*/) {
    ViewUnit& u = banners_[adUnitId];
    // A second call must not start another reload chain for the same unit.
    if (u.created) return;
    u.created = true;
    // The banner created last is the one that bannerShowing() and bannerHeight() report on.
    bannerId_ = adUnitId;
    loadView(u, adUnitId, true, config_.loadLatency);
}

// One colour is kept for all banners, whatever the unit id.
void HouseAds::setBannerBackgroundColor(const std::string& /*adUnitId*/, AdColor color) {
    bannerColor_ = color;
}

void HouseAds::showBanner(const std::string& adUnitId) {
    auto it = banners_.find(adUnitId);
    // A banner never created has nothing to show.
    if (it != banners_.end()) it->second.visible = true;
}

// Only visibility changes: reloads go on while hidden, so the banner may return with another
// creative.
void HouseAds::hideBanner(const std::string& adUnitId) {
    auto it = banners_.find(adUnitId);
    if (it != banners_.end()) it->second.visible = false;
}

bool HouseAds::bannerShowing() const {
    auto it = banners_.find(bannerId_);
    return it != banners_.end() && it->second.visible && it->second.loaded;
}

// Zero until the banner is shown and has loaded, and for any unit but the current one.
float HouseAds::bannerHeight(const std::string& adUnitId) {
    return adUnitId == bannerId_ && bannerShowing() ? kBannerHeight : 0;
}

void HouseAds::createMRec(const std::string& adUnitId, AdViewPosition /*position*/) {
    ViewUnit& u = mrecs_[adUnitId];
    if (u.created) return;
    u.created = true;
    mrecId_ = adUnitId;
    loadView(u, adUnitId, false, config_.loadLatency);
}

// Showing before the first fill is remembered, and the MREC then appears once loaded.
void HouseAds::showMRec(const std::string& adUnitId) {
    auto it = mrecs_.find(adUnitId);
    if (it != mrecs_.end()) it->second.visible = true;
}

void HouseAds::hideMRec(const std::string& adUnitId) {
    auto it = mrecs_.find(adUnitId);
    if (it != mrecs_.end()) it->second.visible = false;
}

bool HouseAds::mrecShowing() const {
    auto it = mrecs_.find(mrecId_);
    return it != mrecs_.end() && it->second.visible && it->second.loaded;
}

AdInfo HouseAds::adInfo(const std::string& adUnitId) {
    return AdInfo{config_.networkName, adUnitId, config_.revenue};
}

}  // namespace platform::desktop
