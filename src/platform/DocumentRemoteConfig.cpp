/*
 * Carries a settings document from a transport to the values the game reads. fetch() either starts
 * a download or leaves a ready-made failure in ready_; pump() picks up the result, lets finish()
 * judge and store it, and then reports to the caller. New values stay in fetched_ until activate()
 * copies them to active_, so getDouble() does not change in the middle of a session by itself. The
 * last good body and its ETag are saved so that a later run can ask for the document
 * conditionally.
 */
#include "platform/DocumentRemoteConfig.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <iterator>

#include "platform/DurableWrite.h"
#include "platform/Log.h"

namespace platform {

namespace {

// Parses a settings document; empty text on success, else why it was refused.
std::string parseDocument(const std::string& body, std::map<std::string, double>& out) {
    // With exceptions turned off, bad JSON comes back as a discarded value, which is tested before
    // anything else.
    auto doc = nlohmann::json::parse(body, nullptr, false);
    if (doc.is_discarded()) return "the document is not JSON";
    if (!doc.is_object()) return "the document is not a JSON object";
    // Cleared only once the document is accepted. A value that is not a number costs just its own
    // key, not the whole document.
    out.clear();
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (it->is_number())
            out[it.key()] = it->get<double>();
        else
            Log::write("Remote setting " + it.key() + " is not a number; ignored");
    }
    return {};
}

}  // namespace

DocumentRemoteConfig::DocumentRemoteConfig(Options options) : options_(std::move(options)) {
    loadState();
}

int64_t DocumentRemoteConfig::now() const {
    if (options_.now) return options_.now();
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

void DocumentRemoteConfig::loadState() {
    if (options_.folder.empty()) return;
    std::ifstream in(options_.folder / "remote-config.json", std::ios::binary);
    if (!in) return;
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto doc = nlohmann::json::parse(text, nullptr, false);
    if (!doc.is_object()) return;  // an unreadable cache only costs a full download
    etag_ = doc.value("etag", std::string{});
    cachedBody_ = doc.value("body", std::string{});
    lastFetch_ = doc.value("lastFetch", int64_t{0});
}

void DocumentRemoteConfig::saveState() const {
    if (options_.folder.empty()) return;
    nlohmann::json doc{{"etag", etag_}, {"body", cachedBody_}, {"lastFetch", lastFetch_}};
    auto file = options_.folder / "remote-config.json";
    auto tmp = options_.folder / "remote-config.json.tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << doc.dump();
        if (!out) return;
    }
    // The stream was closed by the end of the block above, so its buffer is flushed before the
    // rename replaces the old file. The error code overload keeps a failed rename from throwing.
    std::error_code ec;
    std::filesystem::rename(tmp, file, ec);
    // The browser keeps the folder in memory until told: the ETag should outlive a reload.
    if (!ec) NotifyDurableWrite(file);
}

void DocumentRemoteConfig::setDefaults(const std::vector<std::pair<std::string, int>>& defaults) {
    defaults_.clear();
    for (const auto& [k, v] : defaults) defaults_[k] = v;
}

void DocumentRemoteConfig::fetch(int, std::function<void(FetchTaskState)> done) {
    if (done_) {
        // One fetch at a time: the second one ends at once, the first is still on its way.
        if (done) done(FetchTaskState::Faulted);
        return;
    }
    done_ = std::move(done);
    if (options_.url.empty()) {
        // Failures known at once also go through ready_, so the callback runs from pump() as it
        // does for a real download, not from inside fetch().
        Download d;
        d.failure = "no source";
        ready_ = d;
        return;
    }
    int64_t t = now();
    // lastFetch_ is 0 until a fetch has succeeded, and then nothing is throttled. With an interval
    // of 3600 and a last fetch at 1000, a call at 4599 is refused and one at 4600 goes through.
    if (options_.minimumFetchIntervalSeconds > 0 && lastFetch_ > 0 &&
        t < lastFetch_ + options_.minimumFetchIntervalSeconds) {
        Download d;
        d.failure = "throttled";
        ready_ = d;
        return;
    }
    downloading_ = true;
    // The ETag is sent only with a cached body in hand: a "not modified" answer brings no text,
    // and finish() then parses the cached one.
    startDownload(options_.url, cachedBody_.empty() ? std::string{} : etag_);
}

void DocumentRemoteConfig::finish(const Download& d) {
    std::string failure = d.failure;
    if (d.ok) {
        const std::string& body = d.notModified ? cachedBody_ : d.body;
        std::map<std::string, double> values;
        // Parsed into a local map, so a refused document leaves the fetched values, the cached
        // body and the ETag as they were.
        failure = parseDocument(body, values);
        if (failure.empty()) {
            fetched_ = std::move(values);
            hasFetched_ = true;
            if (!d.notModified) {
                cachedBody_ = d.body;
                etag_ = d.etag;
            }
            // "Not modified" counts as a success and restarts the interval too; a failure leaves
            // the time alone, so it does not delay the next try.
            lastFetch_ = now();
            saveState();
            info_.lastFetchStatus = LastFetchStatus::Success;
            info_.fetchTime = lastFetch_;
            info_.failureText.clear();
            return;
        }
    }
    info_.lastFetchStatus = LastFetchStatus::Failure;
    if (failure == "throttled") {
        info_.lastFetchFailureReason = FetchFailureReason::Throttled;
        info_.throttledEndTime = lastFetch_ + options_.minimumFetchIntervalSeconds;
    } else {
        info_.lastFetchFailureReason = FetchFailureReason::Error;
    }
    info_.failureText = failure;
}

void DocumentRemoteConfig::pump() {
    if (!ready_ && downloading_) {
        ready_ = takeDownload();
        if (ready_) downloading_ = false;
    }
    if (!ready_) return;
    Download d = std::move(*ready_);
    // The result is taken out and done_ is emptied before the callback runs, so the callback may
    // start another fetch without being answered Faulted or having its new state wiped.
    ready_.reset();
    finish(d);
    auto done = std::move(done_);
    done_ = nullptr;
    if (done)
        done(info_.lastFetchStatus == LastFetchStatus::Success ? FetchTaskState::Completed
                                                               : FetchTaskState::Faulted);
}

bool DocumentRemoteConfig::activate() {
    if (!hasFetched_) return false;
    // A copy, so fetched_ stays whole and activating again without a new fetch changes nothing.
    active_ = fetched_;
    return true;
}

double DocumentRemoteConfig::getDouble(const std::string& key) const {
    // An activated value wins over a default, and a key in neither map reads as 0.
    if (auto it = active_.find(key); it != active_.end()) return it->second;
    if (auto it = defaults_.find(key); it != defaults_.end()) return it->second;
    return 0;
}

}  // namespace platform
