/*
 * Passes each log line to the registered sinks, with one mutex guarding the sink map and the id
 * counter.
 */
#include "platform/Log.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace platform {
namespace {
// Built on first use, so logging during static initialisation works.
std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}
std::map<int, Log::Sink>& sinks() {
    static std::map<int, Log::Sink> s;
    return s;
}
int nextId = 1;
}  // namespace

void Log::write(std::string_view line) {
    std::lock_guard lock(sinkMutex());
    // Sinks run under the lock, which is not recursive, so a sink must not call back into Log.
    for (auto& [id, sink] : sinks()) sink(line);
}

int Log::addSink(Sink sink) {
    std::lock_guard lock(sinkMutex());
    int id = nextId++;
    sinks().emplace(id, std::move(sink));
    return id;
}

void Log::removeSink(int id) {
    std::lock_guard lock(sinkMutex());
    sinks().erase(id);
}

LogCapture::LogCapture()
    : id_(Log::addSink([this](std::string_view l) { lines_.emplace_back(l); })) {}
LogCapture::~LogCapture() {
    Log::removeSink(id_);
}

bool LogCapture::contains(std::string_view line) const {
    return count(line) > 0;
}
int LogCapture::count(std::string_view line) const {
    return static_cast<int>(std::count(lines_.begin(), lines_.end(), line));
}

}  // namespace platform
