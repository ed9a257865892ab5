#include "platform/web/WebInput.h"

#include <emscripten.h>

// clang-format off
// One history entry of our own: the browser's back pops it, we count a back press and put it
// back, so the page stays.
EM_JS(void, quillora_catch_back, (), {
    Module.quilloraBackPresses = 0;
    history.pushState({quillora : true}, "");
    window.addEventListener("popstate", function() {
        Module.quilloraBackPresses++;
        history.pushState({quillora : true}, "");
    });
});

EM_JS(int, quillora_take_back_presses, (), {
    var n = Module.quilloraBackPresses || 0;
    Module.quilloraBackPresses = 0;
    return n;
});
// clang-format on

namespace platform::web {

WebInput::WebInput() {
    quillora_catch_back();
}

void WebInput::poll(InputFrame& out) {
    sdl_.poll(out);
    if (quillora_take_back_presses() > 0) out.backKey = true;
}

}  // namespace platform::web
