#pragma once
// Erase-to-reveal: while the finger is down on this sprite its pixels are rubbed away with a
// round brush, showing what lies behind; at the release the whole picture comes back. The brush
// works on a copy of the picture, never on the source.
#include <memory>
#include <optional>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/physics/CollisionWorld.h"
#include "platform/render/DrawableTexture.h"
#include "platform/render/Renderers.h"

struct Vector2Int {
    int x = 0, y = 0;
    bool operator==(const Vector2Int&) const = default;
};

class DrawLines : public platform::Component {
  public:
    using Pixel = platform::render::Rgba8;

    std::shared_ptr<platform::render::DrawableTexture> m_Texture;
    // Working and source pixels, rows from the bottom up: pixel (x, y) is x + y * width.
    std::vector<Pixel> m_Colors;
    std::vector<Pixel> m_ColorDefault;
    std::optional<platform::physics::Hit> hit;
    platform::Ref<platform::SpriteRenderer> spriteRend;
    Pixel zeroAlpha{0, 0, 0, 0};
    int erSize = 20;
    Vector2Int lastPos;
    bool Drawing = false;
    // Size of the copy in pixels (100 per world unit of the sprite's size); set by the content
    // loader, or taken from the sprite.
    int textureWidth = 0, textureHeight = 0;

    void Start() override;
    void OnMouseDown() override;
    void Update() override;

    // Applies the brush at `hit`.
    void UpdateTexture();
    // Shows the source picture again.
    void BackDefault();

    // The brush pixel of a world point inside bounds (truncated toward zero).
    static Vector2Int PixelAt(platform::Vec2 point, const platform::Bounds& bounds, int width,
                              int height);

  private:
    bool pressedHere_ = false;
    void query();
    void upload();
};
