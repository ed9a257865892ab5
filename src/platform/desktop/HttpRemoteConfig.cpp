#include "platform/desktop/HttpRemoteConfig.h"

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <iterator>

#include "platform/Log.h"

namespace platform::desktop {

namespace {

std::once_flag g_curlInit;

struct Sink {
    std::string body;
    size_t limit = 0;
    bool tooLarge = false;
    std::string etag;
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    size_t n = size * count;
    if (sink->body.size() + n > sink->limit) {
        sink->tooLarge = true;
        return 0;  // ends the transfer
    }
    sink->body.append(data, n);
    return n;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    size_t n = size * count;
    std::string line(data, n);
    constexpr std::string_view name = "etag:";
    if (line.size() > name.size()) {
        std::string head = line.substr(0, name.size());
        for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (head == name) {
            std::string v = line.substr(name.size());
            while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.erase(v.begin());
            while (!v.empty() && (v.back() == '\r' || v.back() == '\n' || v.back() == ' '))
                v.pop_back();
            sink->etag = v;
        }
    }
    return n;
}

std::string schemeOf(const std::string& url) {
    auto colon = url.find(':');
    if (colon == std::string::npos) return {};
    std::string s = url.substr(0, colon);
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Parses a settings document; empty text on success, else why it was refused.
std::string parseDocument(const std::string& body, std::map<std::string, double>& out) {
    auto doc = nlohmann::json::parse(body, nullptr, false);
    if (doc.is_discarded()) return "the document is not JSON";
    if (!doc.is_object()) return "the document is not a JSON object";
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

HttpRemoteConfig::HttpRemoteConfig(Options options) : options_(std::move(options)) {
    std::call_once(g_curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    loadState();
}

HttpRemoteConfig::~HttpRemoteConfig() {
    if (worker_.joinable()) worker_.join();
}

int64_t HttpRemoteConfig::now() const {
    if (options_.now) return options_.now();
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

void HttpRemoteConfig::loadState() {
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

void HttpRemoteConfig::saveState() const {
    if (options_.folder.empty()) return;
    nlohmann::json doc{{"etag", etag_}, {"body", cachedBody_}, {"lastFetch", lastFetch_}};
    auto file = options_.folder / "remote-config.json";
    auto tmp = options_.folder / "remote-config.json.tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << doc.dump();
        if (!out) return;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, file, ec);
}

void HttpRemoteConfig::setDefaults(const std::vector<std::pair<std::string, int>>& defaults) {
    defaults_.clear();
    for (const auto& [k, v] : defaults) defaults_[k] = v;
}

void HttpRemoteConfig::fetch(int, std::function<void(FetchTaskState)> done) {
    if (done_) {
        // One fetch at a time: the second one ends at once, the first is still on its way.
        if (done) done(FetchTaskState::Faulted);
        return;
    }
    done_ = std::move(done);
    if (options_.url.empty()) {
        Download d;
        d.failure = "no source";
        ready_ = d;
        return;
    }
    int64_t t = now();
    if (options_.minimumFetchIntervalSeconds > 0 && lastFetch_ > 0 &&
        t < lastFetch_ + options_.minimumFetchIntervalSeconds) {
        Download d;
        d.failure = "throttled";
        ready_ = d;
        return;
    }
    std::string url = options_.url;
    std::string etag = cachedBody_.empty() ? std::string{} : etag_;
    worker_ = std::thread([this, url, etag] {
        Download d = download(url, etag);
        std::lock_guard<std::mutex> hold(lock_);
        result_ = std::move(d);
    });
}

HttpRemoteConfig::Download HttpRemoteConfig::download(const std::string& url,
                                                      const std::string& etag) const {
    Download d;
    std::string scheme = schemeOf(url);
    if (scheme != "http" && scheme != "https" && scheme != "file") {
        d.failure = "unsupported URL scheme '" + scheme + "'";
        return d;
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        d.failure = "libcurl did not start";
        return d;
    }
    Sink sink;
    sink.limit = options_.maxBytes;
    curl_slist* headers = nullptr;
    if (!etag.empty() && scheme != "file")
        headers = curl_slist_append(headers, ("If-None-Match: " + etag).c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // Redirects may not change the scheme (an https document never comes from http or file).
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, scheme.c_str());
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, options_.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, options_.totalTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options_.maxBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &sink);
    if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);

    if (sink.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
        d.failure = "the document is larger than " + std::to_string(options_.maxBytes) + " bytes";
    } else if (rc != CURLE_OK) {
        d.failure = std::string("download failed: ") + curl_easy_strerror(rc);
    } else if (scheme != "file" && status == 304) {
        d.ok = d.notModified = true;
    } else if (scheme != "file" && (status < 200 || status >= 300)) {
        d.failure = "HTTP status " + std::to_string(status);
    } else {
        d.ok = true;
        d.body = std::move(sink.body);
        d.etag = std::move(sink.etag);
    }
    return d;
}

void HttpRemoteConfig::finish(const Download& d) {
    std::string failure = d.failure;
    if (d.ok) {
        const std::string& body = d.notModified ? cachedBody_ : d.body;
        std::map<std::string, double> values;
        failure = parseDocument(body, values);
        if (failure.empty()) {
            fetched_ = std::move(values);
            hasFetched_ = true;
            if (!d.notModified) {
                cachedBody_ = d.body;
                etag_ = d.etag;
            }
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

void HttpRemoteConfig::pump() {
    if (!ready_) {
        std::lock_guard<std::mutex> hold(lock_);
        if (result_) {
            ready_ = std::move(result_);
            result_.reset();
        }
    }
    if (!ready_) return;
    if (worker_.joinable()) worker_.join();
    Download d = std::move(*ready_);
    ready_.reset();
    finish(d);
    auto done = std::move(done_);
    done_ = nullptr;
    if (done)
        done(info_.lastFetchStatus == LastFetchStatus::Success ? FetchTaskState::Completed
                                                               : FetchTaskState::Faulted);
}

void HttpRemoteConfig::waitForFetch() {
    if (worker_.joinable()) worker_.join();
    pump();
}

bool HttpRemoteConfig::activate() {
    if (!hasFetched_) return false;
    active_ = fetched_;
    return true;
}

double HttpRemoteConfig::getDouble(const std::string& key) const {
    if (auto it = active_.find(key); it != active_.end()) return it->second;
    if (auto it = defaults_.find(key); it != defaults_.end()) return it->second;
    return 0;
}

}  // namespace platform::desktop
