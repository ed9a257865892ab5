/*
 * Fetches the settings document in the browser and passes the result to C++ by polling.
 * startDownload puts a fresh object on Module.quilloraConfig and returns at once; promise
 * callbacks later move its state away from 0. takeDownload checks that state, copies the texts out
 * through the length and copy helpers, then drops the object. Module holds one answer at a time,
 * so a new start replaces the one before it.
 */
#include "platform/web/WebRemoteConfig.h"

#include <emscripten.h>

// clang-format off
// The answer waits on Module.quilloraConfig until the frame asks for it: state 0 on its way,
// 1 a body (or 304), 2 a failure with its reason in "text".
EM_JS(void, quillora_config_fetch, (const char* urlPtr, const char* etagPtr, int maxBytes,
                                    int timeoutMs), {
    var s = Module.quilloraConfig = {state : 0, status : 0, text : "", etag : ""};
    var failed = function(why) {
        s.state = 2;
        s.text = why;
    };
    var url;
    try {
        url = new URL(UTF8ToString(urlPtr), location.href);
    } catch (e) {
        failed("the address is not a URL");
        return;
    }
    if (url.protocol !== "http:" && url.protocol !== "https:") {
        // URL.protocol keeps its colon, so "ftp:" is reported as 'ftp'.
        failed("unsupported URL scheme '" + url.protocol.replace(":", "") + "'");
        return;
    }
    var headers = {};
    var etag = UTF8ToString(etagPtr);
    if (etag) headers["If-None-Match"] = etag;
    var abort = typeof AbortController !== "undefined" ? new AbortController() : null;
    var timer = setTimeout(function() {
        // The abort rejects the fetch promise later, not inside this call. The time-out reason is
        // therefore stored first, and the catch below leaves it alone because state is no longer
        // 0.
        if (abort) abort.abort();
        if (s.state === 0) failed("download failed: no answer within " + timeoutMs + " ms");
    }, timeoutMs);
    var tooLarge = "the document is larger than " + maxBytes + " bytes";
    fetch(url.href, {headers : headers, cache : "no-cache", credentials : "omit",
                     signal : abort ? abort.signal : undefined})
        .then(function(response) {
            // Redirects may not change the scheme (an https document never comes from http).
            if (response.url && new URL(response.url).protocol !== url.protocol)
                throw new Error("redirected to another scheme");
            // Checked before response.ok, which is true only for 200 to 299 and would turn a 304
            // into a failure.
            if (response.status === 304) {
                s.status = 304;
                return null;
            }
            if (!response.ok) {
                failed("HTTP status " + response.status);
                return null;
            }
            // A missing header gives Number(null), which is 0 and passes; the count of received
            // bytes below then decides.
            var length = Number(response.headers.get("Content-Length"));
            if (length > maxBytes) {
                failed(tooLarge);
                return null;
            }
            s.status = response.status;
            s.etag = response.headers.get("ETag") || "";
            if (!response.body) return response.arrayBuffer();
            // Read piece by piece, so an endless answer stops at the limit.
            var reader = response.body.getReader(), parts = [], got = 0;
            // Each read schedules the next through its promise. With a limit of 5000, pieces of
            // 4000 and 3000 bytes bring got to 7000, so the second one cancels the reader and is
            // not kept.
            return (function pump() {
                return reader.read().then(function(r) {
                    if (r.done) {
                        var all = new Uint8Array(got), at = 0;
                        parts.forEach(function(p) { all.set(p, at); at += p.length; });
                        return all.buffer;
                    }
                    got += r.value.length;
                    if (got > maxBytes) {
                        reader.cancel();
                        failed(tooLarge);
                        return null;
                    }
                    parts.push(r.value);
                    return pump();
                });
            })();
        })
        .then(function(buffer) {
            // Cleared only here or in the catch, so the time-out covers reading the body as well
            // as waiting for the headers.
            clearTimeout(timer);
            if (s.state !== 0) return;
            if (buffer === null && s.status !== 304) return;
            s.text = buffer === null ? "" : new TextDecoder().decode(buffer);
            s.state = 1;
        })
        .catch(function(e) {
            clearTimeout(timer);
            if (s.state === 0) failed("download failed: " + (e && e.message ? e.message : e));
        });
});

// A missing object reads as 0, so polling before a start or after a clear looks like an answer
// still on its way.
EM_JS(int, quillora_config_state, (), {
    return Module.quilloraConfig ? Module.quilloraConfig.state : 0;
});
// Needs the object to exist, so call it only after quillora_config_state has returned 1 or 2.
EM_JS(int, quillora_config_status, (), { return Module.quilloraConfig.status; });
// Which of the answer's texts: 0 the body or the failure, 1 the ETag.
EM_JS(int, quillora_config_length, (int which), {
    var s = Module.quilloraConfig;
    return lengthBytesUTF8(which ? s.etag : s.text);
});
EM_JS(void, quillora_config_copy, (int which, char* out, int size), {
    var s = Module.quilloraConfig;
    stringToUTF8(which ? s.etag : s.text, out, size);
});
// Callbacks still running hold their own s, so a late one cannot bring the cleared answer back or
// write into a newer one.
EM_JS(void, quillora_config_clear, (), { Module.quilloraConfig = null; });
// clang-format on

namespace platform::web {
namespace {

// The length counts UTF-8 bytes without the terminator, while the copy writes one. For "é" the
// length is 2, the buffer 3 bytes, and the last resize drops the zero.
std::string answerText(int which) {
    int length = quillora_config_length(which);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    quillora_config_copy(which, text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    return text;
}

}  // namespace

WebRemoteConfig::WebRemoteConfig(Options options)
    : DocumentRemoteConfig(options), totalTimeoutMs_(options.totalTimeoutMs) {}

// The script turns both pointers into its own strings before it returns, so url and etag need not
// outlive this call.
void WebRemoteConfig::startDownload(const std::string& url, const std::string& etag) {
    quillora_config_fetch(url.c_str(), etag.c_str(), static_cast<int>(options().maxBytes),
                          totalTimeoutMs_);
}

std::optional<DocumentRemoteConfig::Download> WebRemoteConfig::takeDownload() {
    const int state = quillora_config_state();
    if (state == 0) return std::nullopt;
    Download d;
    if (state == 1) {
        d.ok = true;
        d.notModified = quillora_config_status() == 304;
        d.body = answerText(0);
        d.etag = answerText(1);
    } else {
        d.failure = answerText(0);
    }
    // Cleared after the texts are copied, so an answer is delivered once and the next call returns
    // nothing.
    quillora_config_clear();
    return d;
}

}  // namespace platform::web
