/*
 * Runs one download at a time on a worker thread and hands its outcome to the polling thread
 * through a single locked slot. startDownload() launches the thread, download() does the blocking
 * transfer and turns its end into a Download, and takeDownload() empties the slot and joins the
 * finished thread. libcurl is reached through a table of function pointers that is filled on first
 * use. Problems with the scheme, the library or the transfer come back as text in the failure
 * field.
 */
#include "platform/desktop/HttpRemoteConfig.h"

#include <curl/curl.h>

#include "platform/SharedLibrary.h"

namespace platform::desktop {

namespace {

// libcurl and its TLS, HTTP/2 and directory-service libraries (some thirty) are opened with the
// first download: most starts fetch nothing, and loading them all took a quarter of a start.
struct Curl {
    decltype(&curl_global_init) global_init;
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_perform) easy_perform;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_easy_strerror) easy_strerror;
    decltype(&curl_slist_append) slist_append;
    decltype(&curl_slist_free_all) slist_free_all;
    // Empty when the functions were bound and libcurl started; otherwise the pointers must not be
    // called.
    std::string problem;
};

// Opened once for the process, whichever thread downloads first.
const Curl& curl() {
    // A function-local static is initialised by one thread while others wait, so two first
    // downloads cannot both run the global start.
    static const Curl c = [] {
        Curl c{};
        SharedLibrary lib("libcurl.so.4");
        lib.bind(c.global_init, "curl_global_init");
        lib.bind(c.easy_init, "curl_easy_init");
        lib.bind(c.easy_setopt, "curl_easy_setopt");
        lib.bind(c.easy_perform, "curl_easy_perform");
        lib.bind(c.easy_getinfo, "curl_easy_getinfo");
        lib.bind(c.easy_cleanup, "curl_easy_cleanup");
        lib.bind(c.easy_strerror, "curl_easy_strerror");
        lib.bind(c.slist_append, "curl_slist_append");
        lib.bind(c.slist_free_all, "curl_slist_free_all");
        c.problem = lib.problem();
        // The start runs only after binding succeeded, since global_init could otherwise still be
        // null.
        if (c.problem.empty() && c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            c.problem = "libcurl did not start";
        return c;
    }();
    return c;
}

// What the two callbacks collect during one transfer; it lives on the stack of download(), which
// outlasts the transfer.
struct Sink {
    std::string body;
    size_t limit = 0;
    bool tooLarge = false;
    std::string etag;
};

// Appends a chunk unless it would pass the limit: with a limit of 100 and 90 bytes held, 10 more
// are kept but 20 are refused whole. The flag is needed because libcurl reports the refusal merely
// as a write error.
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

// Picks the ETag out of the header lines, matching the name in any letter case. The line `ETag:
// "a1"` is stored as `"a1"`, quotes included, so that it can be sent back unchanged in
// If-None-Match. It returns n for other headers too, as a different count would abort the
// transfer.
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

}  // namespace

HttpRemoteConfig::HttpRemoteConfig(Options options)
    : DocumentRemoteConfig(options),
      connectTimeoutMs_(options.connectTimeoutMs),
      totalTimeoutMs_(options.totalTimeoutMs) {}

// The worker uses this object, and destroying a joinable std::thread would terminate the process,
// so this waits for a transfer still in progress.
HttpRemoteConfig::~HttpRemoteConfig() {
    if (worker_.joinable()) worker_.join();
}

void HttpRemoteConfig::startDownload(const std::string& url, const std::string& etag) {
    // Assigning over a joinable thread would terminate the process, so an earlier worker is
    // finished first.
    if (worker_.joinable()) worker_.join();
    // The URL and ETag are captured by copy because the caller's references may be gone while the
    // worker runs.
    worker_ = std::thread([this, url, etag] {
        // The transfer runs without the lock, so takeDownload() can poll meanwhile and find
        // nothing yet.
        Download d = download(url, etag);
        std::lock_guard<std::mutex> hold(lock_);
        result_ = std::move(d);
    });
}

std::optional<DocumentRemoteConfig::Download> HttpRemoteConfig::takeDownload() {
    std::optional<Download> d;
    {
        std::lock_guard<std::mutex> hold(lock_);
        d = std::move(result_);
        // A moved-from optional still counts as filled; without the reset the next poll would
        // deliver an emptied result again.
        result_.reset();
    }
    // A result is stored as the worker's last step, so this join is short.
    if (d && worker_.joinable()) worker_.join();
    return d;
}

HttpRemoteConfig::Download HttpRemoteConfig::download(const std::string& url,
                                                      const std::string& etag) const {
    Download d;
    std::string scheme = schemeOf(url);
    if (scheme != "http" && scheme != "https" && scheme != "file") {
        d.failure = "unsupported URL scheme '" + scheme + "'";
        return d;
    }
    const Curl& api = curl();
    if (!api.problem.empty()) {
        d.failure = "no HTTP client: " + api.problem;
        return d;
    }
    CURL* curl = api.easy_init();
    if (!curl) {
        d.failure = "libcurl did not start";
        return d;
    }
    Sink sink;
    sink.limit = options().maxBytes;
    curl_slist* headers = nullptr;
    if (!etag.empty() && scheme != "file")
        headers = api.slist_append(headers, ("If-None-Match: " + etag).c_str());
    api.easy_setopt(curl, CURLOPT_URL, url.c_str());
    api.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // Redirects may not change the scheme (an https document never comes from http or file).
    api.easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, scheme.c_str());
    api.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    api.easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
    // Keeps libcurl from using signals for its time-outs, which would not suit a worker thread.
    api.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    api.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMs_);
    api.easy_setopt(curl, CURLOPT_TIMEOUT_MS, totalTimeoutMs_);
    // This stops a transfer whose size is announced as too large; onBody() covers the ones that
    // announce no size.
    api.easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options().maxBytes));
    api.easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    api.easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    api.easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    api.easy_setopt(curl, CURLOPT_HEADERDATA, &sink);
    if (headers) api.easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    CURLcode rc = api.easy_perform(curl);
    long status = 0;
    // The status has to be read before the handle is cleaned up. The header list is freed after
    // the transfer because libcurl does not copy it.
    api.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    api.slist_free_all(headers);
    api.easy_cleanup(curl);

    // Size comes first, because a transfer stopped by onBody() also has a failing rc and would get
    // the vaguer message below.
    if (sink.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
        d.failure = "the document is larger than " + std::to_string(options().maxBytes) + " bytes";
    } else if (rc != CURLE_OK) {
        d.failure = std::string("download failed: ") + api.easy_strerror(rc);
    } else if (scheme != "file" && status == 304) {
        // The body and ETag stay empty here: the caller's earlier document still holds.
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

void HttpRemoteConfig::waitForFetch() {
    // After the join the result is already in its slot when pump() runs on the calling thread.
    if (worker_.joinable()) worker_.join();
    pump();
}

}  // namespace platform::desktop
