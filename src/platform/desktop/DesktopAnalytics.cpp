/*
 * Builds each record as an ordered JSON object with the same four keys (time, kind, name,
 * parameters) and passes it to writeLine, where lines reach the stream. There a mutex keeps lines
 * from different threads whole and guards the running byte count that decides rotation. The
 * dependency check stays apart from this: it runs its callback on its own thread, which is joined
 * before reuse and on destruction.
 */
#include "platform/desktop/DesktopAnalytics.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>

#include "platform/Log.h"

namespace platform::desktop {

namespace {
double nowSeconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}
}  // namespace

DesktopAnalytics::DesktopAnalytics(Options options) : options_(std::move(options)) {
    std::error_code ec;
    std::filesystem::create_directories(options_.folder, ec);
    // The file is opened for append, so the count starts from what an earlier run left; a missing
    // file counts as 0.
    size_ = std::filesystem::exists(file(), ec) ? std::filesystem::file_size(file(), ec) : 0;
    if (ec) size_ = 0;
    out_.open(file(), std::ios::binary | std::ios::app);
    if (!out_) Log::write("analytics: cannot write " + file().string());
}

DesktopAnalytics::~DesktopAnalytics() {
    // Destroying a joinable std::thread terminates the process, so this waits for the callback to
    // return.
    if (check_.joinable()) check_.join();
}

void DesktopAnalytics::writeLine(const std::string& line) {
    std::lock_guard<std::mutex> hold(lock_);
    // The 1 is the newline. With a limit of 100 and 90 bytes written, a 9-byte line still fits
    // (100), while a 10-byte line rotates first. An empty file takes a line of any length.
    if (size_ > 0 && size_ + line.size() + 1 > options_.rotateBytes) {
        out_.close();
        std::error_code ec;
        std::filesystem::rename(file(), options_.folder / "analytics.jsonl.1", ec);
        if (ec) Log::write("analytics: cannot rotate " + file().string() + ": " + ec.message());
        out_.open(file(), std::ios::binary | std::ios::app);
        size_ = 0;
    }
    if (!out_) return;
    out_ << line << '\n';
    out_.flush();
    size_ += line.size() + 1;
}

void DesktopAnalytics::logEvent(const std::string& name,
                                const std::vector<AnalyticsParameter>& parameters) {
    nlohmann::ordered_json params = nlohmann::ordered_json::array();
    for (const auto& p : parameters) {
        nlohmann::ordered_json one;
        one["name"] = p.name;
        if (const auto* text = std::get_if<std::string>(&p.value))
            one["text"] = *text;
        else
            one["number"] = std::get<double>(p.value);
        params.push_back(std::move(one));
    }
    nlohmann::ordered_json line;
    line["time"] = nowSeconds();
    line["kind"] = "event";
    line["name"] = name;
    line["parameters"] = std::move(params);
    // Indent -1 keeps the record on one line, and invalid UTF-8 is replaced instead of making dump
    // throw.
    writeLine(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void DesktopAnalytics::setUserProperty(const std::string& name, const std::string& value) {
    nlohmann::ordered_json line;
    line["time"] = nowSeconds();
    line["kind"] = "user_property";
    line["name"] = name;
    line["parameters"] = nlohmann::ordered_json::array({{{"name", "value"}, {"text", value}}});
    writeLine(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void DesktopAnalytics::setUserId(const std::string& id) {
    nlohmann::ordered_json line;
    line["time"] = nowSeconds();
    line["kind"] = "user_id";
    line["name"] = "user_id";
    line["parameters"] = nlohmann::ordered_json::array({{{"name", "value"}, {"text", id}}});
    writeLine(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void DesktopAnalytics::checkAndFixDependencies(std::function<void(DependencyStatus)> done) {
    // Assigning over a joinable thread would terminate the process, so a second check waits for
    // the first.
    if (check_.joinable()) check_.join();
    DependencyStatus status = options_.status;
    // Answers from a worker thread, as the phone's service does.
    check_ = std::thread([done = std::move(done), status] { done(status); });
}

}  // namespace platform::desktop
