#pragma once
// Small helpers to lay out screens in canvas pixels (1080 x 1920, origin at the centre, y up).
#include <functional>
#include <string>

#include "platform/World.h"
#include "platform/ui/UI.h"

namespace ui {

using platform::Color;
using platform::GameObject;
using platform::Vec2;

inline constexpr uint32_t kInk = 0x24304A, kPaper = 0xFFF6E6, kCoral = 0xFF6B5A, kTeal = 0x2BB3A6,
                          kSun = 0xFFC83D, kMuted = 0x7A8499, kWhite = 0xFFFFFF;

// A UI object (layer 5) under parent, at pos (canvas pixels, relative to the parent).
GameObject* node(GameObject* parent, const std::string& name, Vec2 pos = {0, 0});
platform::Image* image(GameObject* parent, const std::string& name, const std::string& sprite,
                       Vec2 pos, Vec2 size, bool raycast = false);
platform::Image* panel(GameObject* parent, const std::string& name, Color color, Vec2 pos,
                       Vec2 size);  // a plain rectangle that takes presses
platform::Text* text(GameObject* parent, const std::string& name, const std::string& value,
                     Vec2 pos, float fontSize, uint32_t color = kInk, Vec2 box = {900, 120});
// A button picture with a click action; returns its object.
GameObject* button(GameObject* parent, const std::string& name, const std::string& sprite, Vec2 pos,
                   Vec2 size, std::function<void()> onClick);

}  // namespace ui
