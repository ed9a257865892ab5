/*
 * Implements the device whose facts are plain fields. Requests such as a toast or a URL are
 * recorded first and then passed to a callback if one is set, so a callback already sees its own
 * request in the record. Clock reads prefer the injected clock over the system's.
 */
#include "platform/Device.h"

#include <cstdlib>
#include <ctime>

#include "platform/Log.h"

namespace platform {

static DateTime fromTm(const std::tm& t) {
    // tm counts years from 1900 and months from 0: 124 and 0 become year 2024, month 1.
    return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

void BasicDevice::Vibrate() {
    ++vibrations;
    Log::write("Vibrate");
    if (onVibrate) onVibrate("");
}

void BasicDevice::OpenURL(const std::string& url) {
    openedUrls.push_back(url);
    if (onUrl) onUrl(url);
}

DateTime BasicDevice::utcNow() const {
    if (utcClock) return utcClock();
    std::time_t now = std::time(nullptr);
    std::tm t{};
    gmtime_r(&now, &t);
    return fromTm(t);
}

DateTime BasicDevice::localNow() const {
    if (localClock) return localClock();
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return fromTm(t);
}

float BasicDevice::randomRange(float min, float max) {
    if (max < min) std::swap(min, max);
    return std::uniform_real_distribution<float>(min, max)(rng);
}

int BasicDevice::randomRange(int minInclusive, int maxExclusive) {
    // The distribution needs min <= max, so an empty range returns minInclusive without drawing
    // from rng. The range (0, 3) gives 0, 1 or 2.
    if (maxExclusive <= minInclusive) return minInclusive;
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(rng);
}

void BasicDevice::showToast(const std::string& message) {
    toasts.push_back(message);
    if (onToast) onToast(message);
}

std::filesystem::path defaultDataFolder() {
    // A variable that is set but empty counts as unset.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "quillora";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "quillora";
    return std::filesystem::current_path() / "quillora-data";
}

}  // namespace platform
