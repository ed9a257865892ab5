#pragma once
// A picture whose pixels the game reads and writes (the erase-to-reveal drawing): the pixels
// live here, the renderer uploads them again after each Apply. Show it by putting
// `spriteName()` in a SpriteRenderer's or an Image's `sprite`.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"
#include "platform/render/LineMesh.h"

namespace platform {
class Resources;
}

namespace platform::render {

class DrawableTexture {
  public:
    // Decodes a picture file to RGBA at the given size (0 = its own); installed by the front
    // end, which owns the image decoders.
    using Decoder = std::function<bool(const std::filesystem::path& file, int width, int height,
                                       int& outWidth, int& outHeight, std::vector<Rgba8>& out)>;
    static void setDecoder(Decoder decoder);

    static std::shared_ptr<DrawableTexture> Create(int width, int height,
                                                   Rgba8 fill = {0, 0, 0, 0});
    // A copy of a content picture's pixels; nullptr (and one log line) when it cannot be read.
    static std::shared_ptr<DrawableTexture> FromPicture(Resources& resources, std::string_view path,
                                                        int width = 0, int height = 0);
    // The live texture with this sprite name, or nullptr.
    static DrawableTexture* find(std::string_view spriteName);
    static constexpr std::string_view kPrefix = "texture:";

    ~DrawableTexture();
    DrawableTexture(const DrawableTexture&) = delete;
    DrawableTexture& operator=(const DrawableTexture&) = delete;

    const std::string& spriteName() const { return name_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Row-major from the top-left; out-of-range reads give transparent, writes are ignored.
    Rgba8 GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Rgba8 c);
    std::vector<Rgba8>& pixels() { return pixels_; }
    const std::vector<Rgba8>& pixels() const { return pixels_; }
    // Publishes the changed pixels to the renderer.
    void Apply() { ++version_; }
    uint64_t version() const { return version_; }

  private:
    DrawableTexture(int width, int height, Rgba8 fill);
    std::string name_;
    int width_, height_;
    std::vector<Rgba8> pixels_;
    uint64_t version_ = 1;
};

}  // namespace platform::render
