/*
 * Keeps pictures in memory and lets them be found by a generated name. The constructor enters each
 * texture in a process-wide map, find looks it up there, and the destructor removes it. The map
 * holds plain pointers, so the shared_ptr handed out by Create or FromPicture decides how long a
 * texture lives. The map, the decoder and the id counter are shared without a lock, so calls must
 * not overlap across threads.
 */
#include "platform/render/DrawableTexture.h"

#include <map>

#include "platform/Log.h"
#include "platform/Resources.h"

namespace platform::render {
namespace {
// The transparent comparator lets find search with a string_view without building a string.
std::map<std::string, DrawableTexture*, std::less<>>& registry() {
    static std::map<std::string, DrawableTexture*, std::less<>> r;
    return r;
}
DrawableTexture::Decoder& decoder() {
    static DrawableTexture::Decoder d;
    return d;
}
uint64_t nextId = 1;
}  // namespace

void DrawableTexture::setDecoder(Decoder d) {
    decoder() = std::move(d);
}

// Ids only count up, so a destroyed texture's name is not handed to a later one. A negative size
// becomes 0, which leaves no pixels.
DrawableTexture::DrawableTexture(int width, int height, Rgba8 fill)
    : name_(std::string(kPrefix) + std::to_string(nextId++)),
      width_(width > 0 ? width : 0),
      height_(height > 0 ? height : 0),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), fill) {
    registry()[name_] = this;
}

DrawableTexture::~DrawableTexture() {
    registry().erase(name_);
}

std::shared_ptr<DrawableTexture> DrawableTexture::Create(int width, int height, Rgba8 fill) {
    return std::shared_ptr<DrawableTexture>(new DrawableTexture(width, height, fill));
}

std::shared_ptr<DrawableTexture> DrawableTexture::FromPicture(Resources& resources,
                                                              std::string_view path, int width,
                                                              int height) {
    int w = 0, h = 0;
    std::vector<Rgba8> px;
    bool ok = false;
    try {
        // With no decoder installed this is a failed load, as is a pixel count other than w * h,
        // because GetPixel computes its index from the width.
        ok = decoder() && decoder()(resources.resolveFile(path), width, height, w, h, px) &&
             px.size() == static_cast<size_t>(w) * static_cast<size_t>(h);
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) {
        Log::write("Picture not loaded: " + std::string(path));
        return nullptr;
    }
    auto t = Create(w, h);
    t->pixels_ = std::move(px);
    return t;
}

DrawableTexture* DrawableTexture::find(std::string_view spriteName) {
    auto it = registry().find(spriteName);
    return it == registry().end() ? nullptr : it->second;
}

Rgba8 DrawableTexture::GetPixel(int x, int y) const {
    // The check comes before the index: in a 4-wide picture, x = 5 on row 0 would otherwise read
    // row 1.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

void DrawableTexture::SetPixel(int x, int y, Rgba8 c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = c;
}

}  // namespace platform::render
