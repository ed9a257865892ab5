/*
 * Finds a picture's size from the first 4096 bytes of its file, without decoding the picture. The
 * bytes are tried as a PNG header first and then as SVG text, where width and height win over
 * viewBox; a size comes back only when both sides are positive. Image::SetNativeSize() resolves
 * its sprite to a file and, when that or the reading fails, logs a line and keeps the old size.
 */
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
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
    // A PNG starts with 8 signature bytes and a 4-byte chunk length, then the type IHDR at 12, the
    // width at 16 and the height at 20, so 24 bytes are enough.
    if (head.size() < 24 || head.compare(0, 8, kSignature, 8) != 0 ||
        head.compare(12, 4, "IHDR") != 0)
        return std::nullopt;
    auto be32 = [&](size_t at) {
        uint32_t v = 0;
        // Big-endian: the bytes 00 00 01 2C give 300. The cast keeps a char of 0x80 or more from
        // sign-extending over the higher bytes.
        for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<uint8_t>(head[at + i]);
        return v;
    };
    uint32_t w = be32(16), h = be32(20);
    if (w == 0 || h == 0) return std::nullopt;
    return Vec2{static_cast<float>(w), static_cast<float>(h)};
}

// The quoted value of attribute `name` in an SVG start tag, or nullopt. (std::regex would do,
// but building one costs more than reading the whole picture.)
std::optional<std::string> attribute(const std::string& tag, const std::string& name) {
    for (size_t at = tag.find(name); at != std::string::npos; at = tag.find(name, at + 1)) {
        // Whitespace must come before the name, so a search for "width" does not stop inside
        // "stroke-width".
        if (at == 0 || !std::isspace(static_cast<unsigned char>(tag[at - 1]))) continue;
        size_t i = at + name.size();
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
        if (i >= tag.size() || tag[i] != '=') continue;
        ++i;
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) continue;
        // The value ends at the same kind of quote that opened it, so the other kind may appear
        // inside.
        size_t end = tag.find(tag[i], i + 1);
        if (end == std::string::npos) return std::nullopt;
        return tag.substr(i + 1, end - i - 1);
    }
    return std::nullopt;
}

// A length in user units or px; percentages and other units give no size.
std::optional<float> svgLength(const std::string& tag, const char* name) {
    auto text = attribute(tag, name);
    if (!text) return std::nullopt;
    char* end = nullptr;
    // strtof stops where the number ends and the rest is the unit: "24px" gives 24 and "px", while
    // "100%" leaves "%" and is refused below.
    float v = std::strtof(text->c_str(), &end);
    std::string unit(end);
    while (!unit.empty() && std::isspace(static_cast<unsigned char>(unit.back()))) unit.pop_back();
    // Written as !(v > 0) so that NaN is refused along with zero and negative lengths.
    if (!(v > 0) || !(unit.empty() || unit == "px")) return std::nullopt;
    return v;
}

std::optional<Vec2> svgSize(const std::string& text) {
    auto start = text.find("<svg");
    if (start == std::string::npos) return std::nullopt;
    auto end = text.find('>', start);
    if (end == std::string::npos) return std::nullopt;
    // Only the start tag is searched, so the width of a shape inside the picture is not taken for
    // the picture's own.
    std::string tag = text.substr(start, end - start);
    auto w = svgLength(tag, "width"), h = svgLength(tag, "height");
    if (w && h) return Vec2{*w, *h};
    if (auto box = attribute(tag, "viewBox")) {
        for (char& c : *box)
            if (c == ',') c = ' ';
        float x = 0, y = 0, vw = 0, vh = 0;
        // All four numbers must be read, though only the last two matter: "0 0 24 32" gives 24 x
        // 32. Commas were turned into spaces above so that one format fits both separators.
        if (std::sscanf(box->c_str(), "%f %f %f %f", &x, &y, &vw, &vh) == 4 && vw > 0 && vh > 0)
            return Vec2{vw, vh};
    }
    return std::nullopt;
}

}  // namespace

std::optional<Vec2> readPictureSize(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string head(4096, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // A file shorter than the buffer puts the stream in a failed state, but gcount() still tells
    // how many bytes arrived.
    head.resize(static_cast<size_t>(in.gcount()));
    return pictureSizeOf(head);
}

std::optional<Vec2> pictureSizeOf(const std::string& bytes) {
    // As read from a file: its first 4 kB.
    const std::string head = bytes.substr(0, 4096);
    if (auto png = pngSize(head)) return png;
    return svgSize(head);
}

}  // namespace render

void Image::SetNativeSize() {
    if (sprite.empty()) return;
    std::filesystem::path file;
    try {
        file = world().resources().resolveFile(sprite);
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
