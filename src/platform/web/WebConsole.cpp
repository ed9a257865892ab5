/*
 * Copies each line into a queue on Module; the first line in an empty queue sets a timeout that
 * prints the whole batch.
 */
#include "platform/web/WebConsole.h"

#include <emscripten.h>

// clang-format off
EM_JS(void, quillora_console_line, (const char* text, int length), {
    var queue = Module.quilloraConsole = Module.quilloraConsole || [];
    queue.push(UTF8ToString(text, length));
    if (queue.length > 1) return;
    setTimeout(function() {
        var lines = Module.quilloraConsole;
        // Emptied before printing, so the next line starts a new batch with its own timeout.
        Module.quilloraConsole = [];
        for (var i = 0; i < lines.length; i++) console.log(lines[i]);
    }, 0);
});
// clang-format on

namespace platform::web {

void ConsoleLine(std::string_view line) {
    // The length goes along because a string_view need not end in a zero byte.
    quillora_console_line(line.data(), static_cast<int>(line.size()));
}

}  // namespace platform::web
