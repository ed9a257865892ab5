#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "platform/Log.h"
#include "platform/World.h"
#include "platform/render/DrawPictureSize.h"
#include "platform/ui/UI.h"

namespace platform {
namespace render {
namespace {

std::optional<Vec2> pngSize(const std::string& head) {
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    if (head.size() < 24 || head.compare(0, 8, kSignature, 8) != 0 ||
        head.compare(12, 4, "IHDR") != 0)
        return std::nullopt;
    auto be32 = [&](size_t at) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<uint8_t>(head[at + i]);
        return v;
    };
    uint32_t w = be32(16), h = be32(20);
    if (w == 0 || h == 0) return std::nullopt;
    return Vec2{static_cast<float>(w), static_cast<float>(h)};
}

// A length attribute in user units or px; percentages and other units give no size.
std::optional<float> svgLength(const std::string& tag, const char* name) {
    std::regex re(std::string("\\s") + name + "\\s*=\\s*[\"']\\s*([0-9.]+)\\s*(px)?\\s*[\"']");
    std::smatch m;
    if (!std::regex_search(tag, m, re)) return std::nullopt;
    float v = std::strtof(m[1].str().c_str(), nullptr);
    return v > 0 ? std::optional<float>(v) : std::nullopt;
}

std::optional<Vec2> svgSize(const std::string& text) {
    auto start = text.find("<svg");
    if (start == std::string::npos) return std::nullopt;
    auto end = text.find('>', start);
    if (end == std::string::npos) return std::nullopt;
    std::string tag = text.substr(start, end - start);
    auto w = svgLength(tag, "width"), h = svgLength(tag, "height");
    if (w && h) return Vec2{*w, *h};
    std::smatch m;
    std::regex viewBox(
        "viewBox\\s*=\\s*[\"']\\s*[-0-9.]+[\\s,]+[-0-9.]+[\\s,]+([0-9.]+)[\\s,]+([0-9.]+)");
    if (std::regex_search(tag, m, viewBox)) {
        float vw = std::strtof(m[1].str().c_str(), nullptr);
        float vh = std::strtof(m[2].str().c_str(), nullptr);
        if (vw > 0 && vh > 0) return Vec2{vw, vh};
    }
    return std::nullopt;
}

}  // namespace

std::optional<Vec2> readPictureSize(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string head(4096, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(in.gcount()));
    if (auto png = pngSize(head)) return png;
    return svgSize(head);
}

}  // namespace render

void Image::SetNativeSize() {
    if (sprite.empty()) return;
    std::filesystem::path file;
    try {
        file = world().resources().resolve(sprite);
    } catch (const std::exception& e) {
        Log::write(std::string("Picture not found: ") + sprite + " (" + e.what() + ")");
        return;
    }
    if (auto s = render::readPictureSize(file))
        size = *s;
    else
        Log::write("Picture size unreadable: " + sprite);
}

}  // namespace platform
