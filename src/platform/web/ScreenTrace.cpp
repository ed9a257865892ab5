/*
 * Joins the texts of active, enabled Text components into one line and logs it when it differs
 * from last_.
 */
#include "platform/web/ScreenTrace.h"

#include "platform/Log.h"
#include "platform/World.h"
#include "platform/ui/UI.h"

namespace platform::web {

void ScreenTrace::update(const World& world) {
    std::string line;
    world.forEachObject([&](GameObject& go) {
        if (!go.activeInHierarchy()) return;
        auto* text = go.GetComponent<Text>();
        // A fully transparent text counts as absent.
        if (!text || !text->enabled() || text->text.empty() || text->color.a <= 0) return;
        if (!line.empty()) line += " | ";
        line += text->text;
    });
    // The line becoming empty is a change too, and is logged once.
    if (line == last_) return;
    last_ = line;
    Log::write("Screen: " + line);
}

}  // namespace platform::web
