/*
 * Start copies the sprite's picture into two pixel arrays, one kept as the source and one for the
 * brush to work on. A press sets pressedHere_, and while the button is held Update casts for a hit
 * and erases from the last brush pixel to the new one. Every change goes through upload(), which
 * writes the working array to the texture. The release copies the source array back, so the next
 * press begins with a full picture.
 */
#include "level/DrawLines.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/physics/WorldColliders.h"

using platform::Vec2;

namespace {
constexpr float kPixelsPerUnit = 100;
}

// Scales the offset from bounds.min by pixels per unit: 0.5 into bounds 2 wide with a width of 200
// gives pixel 50. A point on the far edge gives 200, one past the last column, so callers must
// clamp before indexing.
Vector2Int DrawLines::PixelAt(Vec2 point, const platform::Bounds& bounds, int width, int height) {
    Vec2 local{point.x - bounds.min.x, point.y - bounds.min.y};
    Vec2 size = bounds.size();
    return {static_cast<int>(local.x * (static_cast<float>(width) / size.x)),
            static_cast<int>(local.y * (static_cast<float>(height) / size.y))};
}

void DrawLines::Start() {
    spriteRend = GetComponent<platform::SpriteRenderer>();
    if (!spriteRend || spriteRend->sprite.empty()) {
        platform::Log::write("DrawLines on " + gameObject()->name() + ": no sprite to erase");
        return;
    }
    int w = textureWidth, h = textureHeight;
    // One missing dimension replaces both: a sprite 2.56 units wide becomes 256 pixels.
    if (w <= 0 || h <= 0) {
        w = static_cast<int>(std::lround(spriteRend->size.x * kPixelsPerUnit));
        h = static_cast<int>(std::lround(spriteRend->size.y * kPixelsPerUnit));
    }
    m_Texture = platform::render::DrawableTexture::FromPicture(world().resources(),
                                                               spriteRend->sprite, w, h);
    if (!m_Texture) return;  // FromPicture named the file in the log
    const int W = m_Texture->width(), H = m_Texture->height();
    // The texture stores rows from the top; the brush counts them from the bottom.
    m_ColorDefault.resize(static_cast<size_t>(W) * static_cast<size_t>(H));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            m_ColorDefault[static_cast<size_t>(x + y * W)] = m_Texture->GetPixel(x, H - 1 - y);
    m_Colors = m_ColorDefault;
    upload();
}

void DrawLines::OnMouseDown() {
    pressedHere_ = true;
}

void DrawLines::query() {
    auto& w = world();
    Vec2 p = w.camera().ScreenToWorldPoint(w.input().mousePosition()).xy();
    hit = platform::physics::collisionWorld(w).rayCast(p, p);
}

void DrawLines::Update() {
    if (!m_Texture) return;
    auto& in = world().input();
    // The release is tested before the held button, so that frame restores the picture and erases
    // nothing.
    if (pressedHere_ && in.GetMouseButtonUp()) {
        pressedHere_ = false;
        Drawing = false;
        BackDefault();
        return;
    }
    if (!pressedHere_ || !in.GetMouseButton()) return;
    query();
    // Drawing is set after the brush call, so the first call of a press still sees it false and
    // stamps a single disc. A miss leaves lastPos alone, and the next hit sweeps across the gap.
    if (hit) {
        UpdateTexture();
        Drawing = true;
    }
}

void DrawLines::UpdateTexture() {
    if (!m_Texture || !hit) return;
    const int W = m_Texture->width(), H = m_Texture->height();
    Vector2Int C = PixelAt(hit->point, hit->bounds, W, H);
    if (!Drawing) lastPos = C;
    const Vector2Int L = lastPos;
    const int r = erSize;
    // The box around both discs, cut to the texture so the index below stays in range; the upper
    // bounds are exclusive. With both x at 5 and r at 20, x runs from 0 to 24.
    const int x0 = std::clamp(std::min(C.x, L.x) - r, 0, W),
              x1 = std::clamp(std::max(C.x, L.x) + r, 0, W);
    const int y0 = std::clamp(std::min(C.y, L.y) - r, 0, H),
              y1 = std::clamp(std::max(C.y, L.y) + r, 0, H);
    const float dx = static_cast<float>(C.x - L.x), dy = static_cast<float>(C.y - L.y);
    const float len2 = dx * dx + dy * dy;
    const float rr = static_cast<float>(r * r);
    // Still on the pixel of the last call: that disc is already erased.
    if (Drawing && len2 == 0) return;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            float qx = static_cast<float>(C.x), qy = static_cast<float>(C.y);
            if (Drawing) {
                // The nearest point on the segment from L to C, so fast moves leave no gaps. With
                // L (0,0), C (10,0) and pixel (4,3), t is 0.4, the nearest point is (4,0) and the
                // squared distance 9 is within 400. The early return above keeps len2 from being
                // zero here.
                float t =
                    (static_cast<float>(x - L.x) * dx + static_cast<float>(y - L.y) * dy) / len2;
                t = std::clamp(t, 0.0f, 1.0f);
                qx = static_cast<float>(L.x) + dx * t;
                qy = static_cast<float>(L.y) + dy * t;
            }
            const float ex = static_cast<float>(x) - qx, ey = static_cast<float>(y) - qy;
            if (ex * ex + ey * ey <= rr) m_Colors[static_cast<size_t>(x + y * W)] = zeroAlpha;
        }
    lastPos = C;
    upload();
}

void DrawLines::BackDefault() {
    if (!m_Texture) return;
    m_Colors = m_ColorDefault;
    upload();
}

// Needs a texture and a full working array. Row 0 of the array lands in texture row H - 1, and
// naming the texture as the sprite makes the renderer show the copy.
void DrawLines::upload() {
    const int W = m_Texture->width(), H = m_Texture->height();
    auto& px = m_Texture->pixels();
    for (int y = 0; y < H; ++y)
        std::copy_n(m_Colors.begin() + static_cast<std::ptrdiff_t>(y) * W, W,
                    px.begin() + static_cast<std::ptrdiff_t>(H - 1 - y) * W);
    m_Texture->Apply();
    spriteRend->sprite = m_Texture->spriteName();
}
