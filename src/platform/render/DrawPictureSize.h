#pragma once
// The own size of a picture file, read from its header without decoding it: the PNG header,
// or an SVG's width/height attributes (its viewBox when they are absent).
#include <filesystem>
#include <optional>
#include <string>

#include "platform/Math.h"

namespace platform::render {

std::optional<Vec2> readPictureSize(const std::filesystem::path& file);
// The same, of a picture file's bytes already read.
std::optional<Vec2> pictureSizeOf(const std::string& bytes);

}  // namespace platform::render
