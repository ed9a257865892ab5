#pragma once
// Lines for the browser's console, written after the frame instead of inside it: with the
// developer tools (or a test over the DevTools protocol) listening, a console line costs about
// a millisecond, and a won level writes a dozen. Lines keep their order.
#include <string_view>

namespace platform::web {

void ConsoleLine(std::string_view line);

}  // namespace platform::web
