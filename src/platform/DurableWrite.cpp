/*
 * Holds the program's single listener in a function-local static, built on first use, so setting
 * or notifying works even during static initialisation.
 */
#include "platform/DurableWrite.h"

#include <utility>

namespace platform {
namespace {
std::function<void(const std::filesystem::path&)>& listener() {
    static std::function<void(const std::filesystem::path&)> l;
    return l;
}
}  // namespace

void SetDurableWriteListener(std::function<void(const std::filesystem::path& file)> l) {
    listener() = std::move(l);
}

void NotifyDurableWrite(const std::filesystem::path& file) {
    if (auto& l = listener()) l(file);
}

}  // namespace platform
