#include "platform/sdl/SdlRenderer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <ctime>
#include <map>
#include <numbers>

#include "platform/World.h"
#include "platform/render/DrawLook.h"
#include "platform/render/Renderers.h"
#include "platform/sdl/SdlFrontEnd.h"
#include "platform/sdl/SoftBlend.h"
#include "platform/sdl/StartCache.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/Toast.h"
#include "platform/ui/UI.h"

namespace platform::sdl {
namespace {

static_assert(sizeof(render::Rgba8) == sizeof(SDL_Color), "stroke colours are passed as SDL_Color");

constexpr float kCanvasHeight = Camera::kCanvasHeight;
// The shine band leans: its top is this fraction of the picture's width ahead of its bottom.
constexpr float kShineSlant = 0.35f;
constexpr float kShineOpacity = 0.35f;
const std::string kToastFont = "fonts/Quicksand-Bold.ttf";
const std::string kToastPicture = "art/ui/toast_bg.svg";

Uint8 byte(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

SDL_Color sdlColour(Color c) {
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

Color shaded(Color c, float shade, float opacity) {
    return {c.r * shade, c.g * shade, c.b * shade, c.a * opacity};
}

template <class T>
const T* enabledComponent(const GameObject& go) {
    for (auto& c : go.components())
        if (auto* t = dynamic_cast<const T*>(c.get()); t && t->enabled()) return t;
    return nullptr;
}

// Corners of a placed box, clockwise from the top-left, for a point at (u, v) in [0, 1].
Vec2 boxPoint(Vec2 centre, Vec2 size, float angleDeg, float u, float v) {
    float a = angleDeg * std::numbers::pi_v<float> / 180.0f;
    Vec2 ax{std::cos(a), std::sin(a)}, ay{-std::sin(a), std::cos(a)};
    return centre + ax * ((u - 0.5f) * size.x) + ay * ((v - 0.5f) * size.y);
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, Resources& resources)
    : renderer_(renderer),
      softwareTarget_(SdlFrontEnd::softwareTarget(renderer)),
      resources_(resources),
      pictures_(renderer, resources),
      text_(renderer, resources) {
    // The software rasterizer truncates vertices to whole pixels; half a pixel first makes
    // that rounding, so edges do not all lean up and to the left.
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE))
        geometryBias_ = 0.5f;
}

void SdlRenderer::setStartCache(StartCache* cache) {
    startCache_ = cache;
    pictures_.setStartCache(cache);
    text_.setStartCache(cache);
}

SdlRenderer::~SdlRenderer() {
    if (paper_) SDL_DestroyTexture(paper_);
    if (base_) SDL_DestroyTexture(base_);
    for (auto& [go, root] : layerRoots_) dropLayers(root);
    releaseLayerSurfaces();  // the scratch surface with them
    for (auto& [line, layer] : strokeLayers_) {
        if (layer.front) SDL_DestroyTexture(layer.front);
        if (layer.back) SDL_DestroyTexture(layer.back);
    }
}

Vec2 SdlRenderer::toScreen(Vec3 w) const {
    return {vx_ + vw_ / 2 + (w.x - cameraPos_.x) * ppu_,
            vy_ + vh_ / 2 - (w.y - cameraPos_.y) * ppu_};
}

SdlRenderer::Placement SdlRenderer::place(const GameObject& go, Vec2 sizeWorld,
                                          const Look& look) const {
    Vec3 s = go.lossyScale();
    return {look.apply(toScreen(go.position())),
            {std::abs(sizeWorld.x * s.x) * ppu_ * look.scale,
             std::abs(sizeWorld.y * s.y) * ppu_ * look.scale},
            -go.rotation()};
}

void SdlRenderer::makePaper(int w, int h) {
    // Paper with a faint ink dot every 36 canvas pixels: one colour, and the pixels near a dot
    // listed with theirs. Worked out once per size; writing it out is then a fill and a scatter.
    auto argb = [](Color c) {
        render::Rgba8 b = render::toRgba8(c);
        return Uint32{b.a} << 24 | Uint32{b.r} << 16 | Uint32{b.g} << 8 | b.b;
    };
    paperPlain_ = argb(Color::rgb(kPaper));
    paperDots_.clear();
    paperW_ = w, paperH_ = h;
    Color paper = Color::rgb(kPaper), ink = Color::rgb(kInk);
    float unit = static_cast<float>(h) / kCanvasHeight;
    float grid = 36 * unit, radius = std::max(0.8f, 3.2f * unit);
    // A dot's pixels depend only on the offsets of its box's pixel centres from its own: dots
    // whose offsets are the very same floats (all of them, where the grid falls on whole
    // pixels) share one worked-out pattern.
    struct Pattern {
        int dx, dy;
        Uint32 argb;
    };
    std::map<std::vector<uint32_t>, std::vector<Pattern>> patterns;
    std::vector<float> offsets;
    std::vector<uint32_t> key;
    for (float cy = grid / 2; cy < static_cast<float>(h); cy += grid)
        for (float cx = grid / 2; cx < static_cast<float>(w); cx += grid) {
            int x0 = std::max(0, static_cast<int>(cx - radius - 1));
            int x1 = std::min(w - 1, static_cast<int>(cx + radius + 1));
            int y0 = std::max(0, static_cast<int>(cy - radius - 1));
            int y1 = std::min(h - 1, static_cast<int>(cy + radius + 1));
            // The columns' offsets, then the rows'; keyed by their bits and the column count.
            offsets.clear();
            for (int x = x0; x <= x1; ++x) offsets.push_back(static_cast<float>(x) + 0.5f - cx);
            for (int y = y0; y <= y1; ++y) offsets.push_back(static_cast<float>(y) + 0.5f - cy);
            const size_t columns = static_cast<size_t>(std::max(0, x1 - x0 + 1));
            key.assign(1, static_cast<uint32_t>(columns));
            for (float f : offsets) key.push_back(std::bit_cast<uint32_t>(f));
            auto [it, isNew] = patterns.try_emplace(key);
            if (isNew) {
                for (int y = y0; y <= y1; ++y)
                    for (int x = x0; x <= x1; ++x) {
                        float fx = offsets[static_cast<size_t>(x - x0)];
                        float fy = offsets[columns + static_cast<size_t>(y - y0)];
                        float cover =
                            std::clamp(radius + 0.5f - std::sqrt(fx * fx + fy * fy), 0.0f, 1.0f);
                        if (cover > 0)
                            it->second.push_back(
                                {x - x0, y - y0, argb(Color::lerp(paper, ink, 0.06f * cover))});
                    }
            }
            for (const Pattern& p : it->second)
                paperDots_.push_back({x0 + p.dx, y0 + p.dy, p.argb});
        }
}

void SdlRenderer::writePaper(void* pixels, int pitch, int x0, int y0, int clipW, int clipH) const {
    // The paper's own pixels (x, y) land at (x0 + x, y0 + y), inside clipW x clipH.
    auto* base = static_cast<unsigned char*>(pixels);
    auto row = [&](int y) {
        return reinterpret_cast<Uint32*>(base + static_cast<ptrdiff_t>(y0 + y) * pitch) + x0;
    };
    const int fromX = std::max(0, -x0), toX = std::min(paperW_, clipW - x0);
    const int fromY = std::max(0, -y0), toY = std::min(paperH_, clipH - y0);
    if (fromX >= toX || fromY >= toY) return;
    std::fill_n(row(fromY) + fromX, toX - fromX, paperPlain_);
    for (int y = fromY + 1; y < toY; ++y)
        std::memcpy(row(y) + fromX, row(fromY) + fromX, static_cast<size_t>(toX - fromX) * 4);
    for (const PaperDot& d : paperDots_)
        if (d.x >= fromX && d.x < toX && d.y >= fromY && d.y < toY) row(d.y)[d.x] = d.argb;
}

bool SdlRenderer::paperFits() {
    const int w = std::max(1, static_cast<int>(std::lround(vw_)));
    const int h = std::max(1, static_cast<int>(std::lround(vh_)));
    if (paperW_ == w && paperH_ == h) return true;
    if (paper_) SDL_DestroyTexture(paper_);
    paper_ = nullptr;
    makePaper(w, h);
    return false;
}

void SdlRenderer::makePaperTexture() {
    if (paper_) return;
    paper_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               paperW_, paperH_);
    void* locked = nullptr;
    int pitch = 0;
    if (paper_ && SDL_LockTexture(paper_, nullptr, &locked, &pitch) == 0) {
        writePaper(locked, pitch, 0, 0, paperW_, paperH_);
        SDL_UnlockTexture(paper_);
        SDL_SetTextureBlendMode(paper_, SDL_BLENDMODE_NONE);
    }
}

void SdlRenderer::drawBackground() {
    paperFits();
    const int w = paperW_, h = paperH_;
    SDL_Rect dst{static_cast<int>(std::lround(vx_)), static_cast<int>(std::lround(vy_)), w, h};
    // Only the letterbox bars are cleared: the paper covers the rest (a full clear costs as
    // much as the paper copy in the software renderer).
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    SDL_Color bar = sdlColour(Color::rgb(kLetterbox));
    SDL_SetRenderDrawColor(renderer_, bar.r, bar.g, bar.b, 255);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    const SDL_Rect bars[4] = {{0, 0, ow, dst.y},
                              {0, dst.y + h, ow, oh - dst.y - h},
                              {0, dst.y, dst.x, h},
                              {dst.x + w, dst.y, ow - dst.x - w, h}};
    for (const SDL_Rect& b : bars)
        if (b.w > 0 && b.h > 0) SDL_RenderFillRect(renderer_, &b);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    if (softwareTarget_ && !SDL_GetRenderTarget(renderer_) &&
        softwareTarget_->format->format == SDL_PIXELFORMAT_ARGB8888 &&
        !SDL_MUSTLOCK(softwareTarget_)) {
        // Written straight into the frame: no 2 MB texture to make (at the first frame) and
        // copy. A base layer being drawn takes the texture below, with the same pixels.
        SDL_RenderFlush(renderer_);
        writePaper(softwareTarget_->pixels, softwareTarget_->pitch, dst.x, dst.y,
                   softwareTarget_->w, softwareTarget_->h);
        return;
    }
    makePaperTexture();
    if (paper_) {
        SDL_RenderCopy(renderer_, paper_, nullptr, &dst);
    } else {
        SDL_Color p = sdlColour(Color::rgb(kPaper));
        SDL_SetRenderDrawColor(renderer_, p.r, p.g, p.b, 255);
        SDL_RenderFillRect(renderer_, &dst);
    }
}

void SdlRenderer::prefetchInactive(const GameObject& go) {
    for (auto& c : go.components()) {
        auto* sr = dynamic_cast<const SpriteRenderer*>(c.get());
        if (!sr || !sr->enabled() || sr->sprite.empty() || sr->size.x <= 0 || sr->size.y <= 0)
            continue;
        Placement p = place(go, sr->size, Look{});
        pictures_.prefetch(sr->sprite, std::max(1, static_cast<int>(std::lround(p.size.x))),
                           std::max(1, static_cast<int>(std::lround(p.size.y))));
    }
    for (auto* child : go.children()) prefetchInactive(*child);
}

namespace {
// Hidden screens are walked every this many frames; what they hold is kept ready a little
// longer than that.
constexpr int kHiddenEvery = 10;
constexpr int kKeepHidden = 3 * kHiddenEvery;
constexpr uint64_t kHiddenFrom = 25;
// A hidden screen's string is rendered in a frame whose drawing took less than this.
constexpr double kTextLeftMs = 1.5;

Vec3 restScale(Vec3 s, const GameObject& go) {
    // A popup closed by scaling it to nothing opens at its whole size again.
    Vec3 l = go.localScale();
    auto axis = [](float v) { return v == 0 ? 1.0f : std::abs(v); };
    return {s.x * axis(l.x), s.y * axis(l.y), s.z * axis(l.z)};
}
}  // namespace

void SdlRenderer::notePending(PendingText t) {
    for (const PendingText& p : pendingTexts_)
        if (p.px == t.px && p.boxW == t.boxW && p.wrapped == t.wrapped && p.align == t.align &&
            p.colour.r == t.colour.r && p.colour.g == t.colour.g && p.colour.b == t.colour.b &&
            p.text == t.text && p.font == t.font)
            return;
    pendingTexts_.push_back(std::move(t));
}

void SdlRenderer::keepTextReady(const Text& txt, Vec3 s) {
    if (txt.text.empty()) return;
    const int px = static_cast<int>(std::lround(txt.fontSize * s.y * ppu_));
    if (px < 1) return;
    // Chosen as drawText chooses: one line unless it does not fit its box.
    const int boxW = static_cast<int>(std::abs(txt.size.x * s.x) * ppu_);
    auto align = static_cast<SdlText::Align>(static_cast<int>(txt.alignment));
    Color tint = txt.color;
    SDL_Color c = sdlColour(tint);
    const SDL_Color rgb{c.r, c.g, c.b, 255};
    bool rendered = false;
    bool wrapped = txt.text.find('\n') != std::string::npos;
    if (!wrapped) {
        const SdlText::Rendered* r =
            text_.keepReady(txt.font, px, txt.text, 0, align, rgb, kKeepHidden, false, rendered);
        if (!r) {
            notePending({txt.font, txt.text, px, boxW, align, rgb, false});
            return;
        }
        wrapped = r->w > boxW;
    }
    if (!wrapped || boxW < px) return;
    if (!text_.keepReady(txt.font, px, txt.text, boxW, align, rgb, kKeepHidden, false, rendered))
        notePending({txt.font, txt.text, px, boxW, align, rgb, true});
}

void SdlRenderer::keepHiddenReady(const GameObject& go, Vec3 scale) {
    const Vec3 s = restScale(scale, go);
    if (enabledComponent<DrawnAsLayer>(go)) layeredHidden_ = true;
    for (auto& c : go.components()) {
        if (!c->enabled()) continue;
        if (auto* img = dynamic_cast<const Image*>(c.get())) {
            if (img->sprite.empty()) continue;
            Vec2 size{std::abs(img->size.x * s.x) * ppu_, std::abs(img->size.y * s.y) * ppu_};
            if (img->preserveAspect) {
                Vec2 native = pictures_.nativeSize(img->sprite);
                if (native.x > 0 && native.y > 0)
                    size = native * std::min(size.x / native.x, size.y / native.y);
            }
            if (size.x >= 0.5f && size.y >= 0.5f)
                pictures_.keepReady(img->sprite, std::max(1, static_cast<int>(std::lround(size.x))),
                                    std::max(1, static_cast<int>(std::lround(size.y))),
                                    kKeepHidden);
        } else if (auto* txt = dynamic_cast<const Text*>(c.get())) {
            keepTextReady(*txt, s);
        }
    }
    for (auto* child : go.children()) keepHiddenReady(*child, s);
}

void SdlRenderer::renderPendingText() {
    // As many as the frame leaves time for (a screen holds dozens of strings).
    const double ticksPerMs = static_cast<double>(SDL_GetPerformanceFrequency()) / 1000.0;
    while (!pendingTexts_.empty() && static_cast<double>(SDL_GetPerformanceCounter() -
                                                         renderStart_) < kTextLeftMs * ticksPerMs) {
        PendingText t = std::move(pendingTexts_.back());
        pendingTexts_.pop_back();
        bool rendered = false;
        const SdlText::Rendered* r =
            text_.keepReady(t.font, t.px, t.text, t.wrapped ? t.boxW : 0, t.align, t.colour,
                            kKeepHidden, true, rendered);
        // Too wide for its box: the wrapped one is what will be drawn.
        if (r && !t.wrapped && r->w > t.boxW && t.boxW >= t.px) {
            t.wrapped = true;
            pendingTexts_.push_back(std::move(t));
        }
    }
}

void SdlRenderer::prefetchCanvas(const GameObject& go, float restDiv) {
    if (!go.activeSelf()) {
        // Each hidden screen in its own frame of the ten, so no frame walks them all. None in
        // the first frames: the start and the screen shown come first, a popup opens later.
        if (frame_ >= kHiddenFrom &&
            (frame_ + static_cast<uint64_t>(hiddenSeen_++)) % kHiddenEvery == 0) {
            const GameObject* parent = go.parent();
            Vec3 s = parent ? parent->lossyScale() : Vec3{1, 1, 1};
            keepHiddenReady(go, {std::abs(s.x) / restDiv, std::abs(s.y) / restDiv, std::abs(s.z)});
        }
        return;
    }
    if (softwareTarget_ && restDiv == 1 && enabledComponent<DrawnAsLayer>(go)) {
        // A popup drawn as a layer is drawn at its rest size whatever its scale: asked for at
        // each size it passes while it opens or closes, the worker would make dozens of
        // pictures no frame draws, and the next level's art would wait behind them.
        const Vec3 ls = go.localScale();
        if (std::abs(ls.x - 1) > 1e-4f) {
            if (ls.x < 0.05f || std::abs(ls.x - ls.y) > 1e-4f * ls.x) return;
            restDiv = ls.x;
        }
    }
    for (auto& c : go.components()) {
        auto* img = dynamic_cast<const Image*>(c.get());
        if (!img || !img->enabled() || img->sprite.empty()) continue;
        Placement p = place(go, img->size, Look{});
        Vec2 size = p.size / restDiv;
        if (img->preserveAspect) {
            // Fitted into its box at rest too: fitted into the box of the moment, it was asked
            // for at every size a popup passed while it opened.
            Vec2 native = pictures_.nativeSize(img->sprite);
            if (native.x > 0 && native.y > 0)
                size = native * std::min(size.x / native.x, size.y / native.y);
        }
        if (size.x >= 0.5f && size.y >= 0.5f)
            pictures_.prefetch(img->sprite, std::max(1, static_cast<int>(std::lround(size.x))),
                               std::max(1, static_cast<int>(std::lround(size.y))));
    }
    for (auto* child : go.children()) prefetchCanvas(*child, restDiv);
}

namespace {
// Frames a world sprite must stay as it is before it joins the retained base layer.
constexpr int kSettledFrames = 10;
}  // namespace

SdlRenderer::SpriteLook SdlRenderer::lookOf(const WorldItem& item) const {
    SpriteLook k;
    k.sprite = item.sprite;
    k.path = item.sprite->sprite;
    k.color = item.sprite->color;
    k.flip = item.sprite->flipX != (item.go->lossyScale().x < 0);
    Vec2 size = item.sprite->size;
    if (size.x <= 0 || size.y <= 0) size = {-1, -1};  // the picture's own size
    Placement p = place(*item.go, size, Look{});
    k.centre = p.centre, k.size = p.size, k.angle = p.angle;
    k.plain = item.sprite->material.shader.empty();
    return k;
}

size_t SdlRenderer::drawBase() {
    // How many leading world sprites have settled: those are drawn into the base layer with
    // the letterbox and the paper, and the layer is copied whole while they stay as they are.
    std::vector<SpriteLook> looks;
    size_t settled = 0;
    bool counting = true;
    for (size_t i = 0; i < worldItems_.size() && counting; ++i) {
        const WorldItem& item = worldItems_[i];
        if (!item.sprite) break;
        SpriteLook k = lookOf(item);
        const SpriteLook* before = i < lastLooks_.size() ? &lastLooks_[i] : nullptr;
        k.settledFrames = before && before->same(k) ? before->settledFrames + 1 : 0;
        // A sprite that moves again soon after it joined the base (a waypoint that pulses)
        // would have it drawn again twice a pulse, about 2 ms each: each time it does, it
        // waits twice as long before it joins again. Drawn directly it costs next to nothing.
        if (before && before->sprite == k.sprite && before->path == k.path && !before->same(k) &&
            i < baseCount_ && baseLooks_[i].same(*before)) {
            if (restless_.size() > 64) restless_.clear();
            ++restless_[k.sprite];
        }
        int wait = kSettledFrames;
        if (auto it = restless_.find(k.sprite); it != restless_.end())
            wait <<= std::min(it->second, 6);
        if (k.settledFrames < wait || !k.plain) counting = false;
        if (counting) ++settled;
        looks.push_back(k);
    }
    lastLooks_ = std::move(looks);
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    const float view[7] = {vx_, vy_, vw_, vh_, ppu_, cameraPos_.x, cameraPos_.y};
    if (settled == 0 || !SDL_RenderTargetSupported(renderer_) || SDL_GetRenderTarget(renderer_)) {
        drawBackground();
        return 0;
    }
    bool valid = base_ && baseW_ == ow && baseH_ == oh && baseCount_ == settled &&
                 std::equal(std::begin(view), std::end(view), std::begin(baseView_));
    for (size_t i = 0; valid && i < settled; ++i) valid = baseLooks_[i].same(lastLooks_[i]);
    valid = valid && !baseStandIns_;
    if (!valid) {
        if (!baseFits(ow, oh)) {
            drawBackground();
            return 0;
        }
        SDL_SetRenderTarget(renderer_, base_);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        drawBackground();
        const size_t standIns = pictures_.standInsDrawn();
        for (size_t i = 0; i < settled; ++i)
            drawSprite(*worldItems_[i].go, *worldItems_[i].sprite, Look{});
        baseStandIns_ = pictures_.standInsDrawn() != standIns;
        SDL_SetRenderTarget(renderer_, nullptr);
        baseLooks_.assign(lastLooks_.begin(), lastLooks_.begin() + static_cast<long>(settled));
        baseCount_ = settled;
        std::copy(std::begin(view), std::end(view), std::begin(baseView_));
    }
    SDL_RenderCopy(renderer_, base_, nullptr, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    return settled;
}

bool SdlRenderer::baseFits(int w, int h) {
    if (base_ && baseW_ == w && baseH_ == h) return true;
    if (base_) SDL_DestroyTexture(base_);
    base_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    baseW_ = w, baseH_ = h;
    baseCount_ = 0;
    if (base_) SDL_SetTextureBlendMode(base_, SDL_BLENDMODE_NONE);
    return base_ != nullptr;
}

void SdlRenderer::prepareBase() {
    // A scene with world sprites soon draws them into the base layer, over the paper's texture:
    // each costs a millisecond or two to make (its pages), so they are made ahead, one a frame
    // and only in a quick one, not both in the frame the sprites settle in.
    if (worldItems_.empty() || !worldItems_.front().sprite ||
        !SDL_RenderTargetSupported(renderer_) || SDL_GetRenderTarget(renderer_) || !frameHasTime())
        return;
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    if (!base_ || baseW_ != ow || baseH_ != oh) {
        baseFits(ow, oh);
        return;
    }
    if (paperFits()) makePaperTexture();
}

void SdlRenderer::collectWorld(const GameObject& go) {
    if (!go.activeSelf()) {
        // Hidden art (a level's finished picture) is made ahead, on the picture worker.
        if (frame_ % 10 == 0) prefetchInactive(go);
        return;
    }
    bool isCanvas = false;
    for (auto& c : go.components()) {
        if (!c->enabled()) continue;
        int seq = static_cast<int>(worldItems_.size() + canvases_.size());
        if (auto* cv = dynamic_cast<const Canvas*>(c.get())) {
            canvases_.push_back({cv->sortingOrder, seq, &go});
            isCanvas = true;
        } else if (auto* sr = dynamic_cast<const SpriteRenderer*>(c.get())) {
            worldItems_.push_back({sr->sortingOrder, seq, &go, sr, nullptr});
        } else if (auto* lr = dynamic_cast<const LineRenderer*>(c.get())) {
            worldItems_.push_back({lr->sortingOrder, seq, &go, nullptr, lr});
        }
    }
    if (isCanvas) return;  // drawn with its canvas
    for (auto* child : go.children()) collectWorld(*child);
}

void SdlRenderer::render(const World& world, const ToastOverlay* toast, double now) {
    stats_ = {};
    const Camera& cam = world.camera();
    float x, y, w, h;
    cam.viewport(x, y, w, h);
    vx_ = x * pixelScale_, vy_ = y * pixelScale_, vw_ = w * pixelScale_, vh_ = h * pixelScale_;
    ppu_ = vh_ / (2 * cam.orthographicSize);
    cameraPos_ = cam.position;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    renderStart_ = SDL_GetPerformanceCounter();
    renderWorkStart_ = workMs();
    hiddenSeen_ = 0;
    for (const auto& hint : resources_.TakePictureHints())
        pictures_.prefetch(hint.sprite,
                           std::max(1, static_cast<int>(std::lround(hint.size.x * ppu_))),
                           std::max(1, static_cast<int>(std::lround(hint.size.y * ppu_))));

    if (startCache_) {
        // A scene drawn for the first time: what this frame draws is what a start shows.
        std::string first;
        if (startCache_->keeping()) {
            std::vector<std::string> shown;
            for (Scene* scene : world.loadedScenes()) {
                shown.push_back(scene->name);
                if (std::find(shownScenes_.begin(), shownScenes_.end(), scene->name) ==
                    shownScenes_.end())
                    first += (first.empty() ? "" : "+") + scene->name;
            }
            shownScenes_ = std::move(shown);
        }
        startCache_->beginFrame(first);
    }

    worldItems_.clear();
    canvases_.clear();
    for (Scene* scene : world.loadedScenes())
        for (GameObject* root : scene->roots) collectWorld(*root);
    std::stable_sort(worldItems_.begin(), worldItems_.end(),
                     [](const WorldItem& a, const WorldItem& b) { return a.order < b.order; });
    std::stable_sort(canvases_.begin(), canvases_.end(),
                     [](const CanvasItem& a, const CanvasItem& b) { return a.order < b.order; });
    // A screen that has just appeared needs many new pictures: the worker makes those it can
    // while this thread draws and makes the rest.
    for (const auto& c : canvases_) prefetchCanvas(*c.go);

    size_t first = drawBase();
    for (size_t i = first; i < worldItems_.size(); ++i) {
        const auto& item = worldItems_[i];
        if (item.sprite) drawSprite(*item.go, *item.sprite, Look{});
        if (item.line) drawLine(*item.line, true);
    }
    for (const auto& c : canvases_) drawCanvasTree(*c.go, Look{});
    if (toast) drawToast(*toast, now);
    renderPendingText();
    prepareLayerSurfaces();
    prepareBase();
    for (auto it = strokeLayers_.begin(); it != strokeLayers_.end();) {
        if (it->second.lastFrame == frame_) {
            ++it;
            continue;
        }
        if (it->second.front) SDL_DestroyTexture(it->second.front);
        if (it->second.back) SDL_DestroyTexture(it->second.back);
        it = strokeLayers_.erase(it);
    }
    // A popup not drawn for a few frames (closed) lets its layers go.
    for (auto it = layerRoots_.begin(); it != layerRoots_.end();) {
        if (frame_ - it->second.seen < 3) {
            ++it;
            continue;
        }
        dropLayers(it->second);
        it = layerRoots_.erase(it);
    }
    // Two seconds with no popup layered: its surfaces (up to about 8 MB) go back, so a long
    // game does not carry them between popups.
    if (!layerRoots_.empty()) {
        lastLayered_ = frame_;
    } else if (frame_ - lastLayered_ > kLayerSurfacesKept && !spareLayers_.empty() &&
               !(spareLayers_.size() == 1 && layeredHidden_)) {
        // What the next popup needs first is kept while one is hidden (see
        // prepareLayerSurfaces); the rest goes.
        releaseLayerSurfaces();
    }
    ++frame_;
    // Before the pictures and strings let go of what this frame drew.
    if (startCache_) startCache_->endFrame();
    // Pictures the worker finished become textures in the time the frame has left of 2 ms
    // (about 1.4 ms a megabyte); a busy frame takes only one that has waited a while.
    const double left = 2.0 - (workMs() - renderWorkStart_);
    pictures_.endFrame(left > 0 ? static_cast<size_t>(left * 700 * 1024) : 0);
    text_.endFrame();
}

void SdlRenderer::drawCanvasTree(const GameObject& go, Look look) {
    if (!go.activeSelf()) return;
    if (enabledComponent<DrawnAsLayer>(go) && drawLayered(go, look)) return;
    drawTreeDirect(go, look);
}

SdlRenderer::Look SdlRenderer::buttonLook(const GameObject& go, Look look) const {
    // A disabled button fades its subtree; a pressed one shrinks and darkens it.
    if (auto* button = enabledComponent<Button>(go)) {
        if (!button->interactable) {
            look.opacity *= render::kDisabledOpacity;
        } else if (button->isPressed() || go.GetComponent<render::PressedLookPreview>()) {
            Vec2 pivot = look.apply(toScreen(go.position()));
            look.scale *= render::kPressedScale;
            look.pressed *= render::kPressedScale;
            look.offset = look.offset * render::kPressedScale + pivot * (1 - render::kPressedScale);
            look.shade *= render::kPressedShade;
        }
    }
    return look;
}

void SdlRenderer::drawTreeDirect(const GameObject& go, Look look) {
    look = buttonLook(go, look);
    for (auto& c : go.components()) {
        if (!c->enabled()) continue;
        if (auto* img = dynamic_cast<const Image*>(c.get()))
            drawImage(go, *img, look);
        else if (auto* txt = dynamic_cast<const Text*>(c.get()))
            drawText(go, *txt, look);
        else if (auto* sr = dynamic_cast<const SpriteRenderer*>(c.get()))
            drawSprite(go, *sr, look);
        else if (auto* lr = dynamic_cast<const LineRenderer*>(c.get()))
            drawLine(*lr);
    }
    const ScrollList* list = enabledComponent<ScrollList>(go);
    if (list) {
        Placement p = place(go, list->viewportSize, look);
        SDL_Rect r{static_cast<int>(std::lround(p.centre.x - p.size.x / 2)),
                   static_cast<int>(std::lround(p.centre.y - p.size.y / 2)),
                   static_cast<int>(std::lround(p.size.x)),
                   static_cast<int>(std::lround(p.size.y))};
        if (!clips_.empty()) {
            SDL_Rect both;
            if (!SDL_IntersectRect(&r, &clips_.back(), &both)) both = {r.x, r.y, 0, 0};
            r = both;
        }
        clips_.push_back(r);
        SDL_RenderSetClipRect(renderer_, &clips_.back());
    }
    for (auto* child : go.children()) drawCanvasTree(*child, look);
    if (list) {
        clips_.pop_back();
        SDL_RenderSetClipRect(renderer_, clips_.empty() ? nullptr : &clips_.back());
    }
}

namespace {
// Frames an item must stay as it is before it is drawn into a layer.
constexpr int kLayerHeld = 1;
// Frames a run of parts must have been one before a new layer is made of it.
constexpr int kRunHeld = 2;
// Frames a layer no run matches is kept for.
constexpr uint64_t kLayerSpareFrames = 60;
// Layers one popup keeps at most; runs past them are drawn directly.
constexpr size_t kLayersPerRoot = 3;
// Times a layer drawn from stand-ins is made again before it is kept as it is.
constexpr int kLayerRetries = 3;
// Frames a popup's runs wait, at most, for a frame with the time to make their layers and
// for their pictures at rest size; past them they are made in whatever frame.
constexpr int kOpeningFrames = 30;
constexpr int kTimeWaitFrames = 3;
}  // namespace

bool SdlRenderer::picturesReady(size_t first, size_t count) {
    bool ready = true;
    for (size_t i = first; i < first + count; ++i) {
        const LayerItem& item = layerItems_[i];
        std::string_view sprite;
        Vec2 size;
        bool aspect = false;
        if (auto* img = dynamic_cast<const Image*>(item.c)) {
            sprite = img->sprite;
            size = img->size;
            aspect = img->preserveAspect;
        } else if (auto* sr = dynamic_cast<const SpriteRenderer*>(item.c)) {
            sprite = sr->sprite;
            size = sr->size;
            if (size.x <= 0 || size.y <= 0)
                size = pictures_.nativeSize(sr->sprite) / kCanvasPixelsPerUnit;
        }
        if (sprite.empty()) continue;
        const std::string path(sprite);
        // The size drawPicture asks for with the root at rest.
        Vec2 drawn = place(*item.go, size, atRest(item.look)).size;
        const Vec2 native = pictures_.nativeSize(path);
        if (aspect && native.x > 0 && native.y > 0)
            drawn = native * std::min(drawn.x / native.x, drawn.y / native.y);
        if (drawn.x < 0.5f || drawn.y < 0.5f) continue;
        const int w = std::max(1, static_cast<int>(std::lround(drawn.x)));
        const int h = std::max(1, static_cast<int>(std::lround(drawn.y)));
        if (!pictures_.ready(path, w, h)) {
            pictures_.prefetch(path, w, h);
            ready = false;
        }
    }
    return ready;
}

double SdlRenderer::workMs() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    // This thread's own time: a frame waiting for the core (the picture worker, another
    // program) has not spent it.
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
#else
    return static_cast<double>(SDL_GetPerformanceCounter()) * 1000.0 /
           static_cast<double>(SDL_GetPerformanceFrequency());
#endif
}

bool SdlRenderer::frameHasTime() const {
    return workMs() - renderWorkStart_ < layerLeftMs_;
}

bool SdlRenderer::ItemKey::same(const ItemKey& o) const {
    auto near = [](Vec2 p, Vec2 q) {
        return std::abs(p.x - q.x) <= 0.02f && std::abs(p.y - q.y) <= 0.02f;
    };
    return c == o.c && px == o.px && flags == o.flags && color == o.color &&
           near(centre, o.centre) && near(size, o.size) && std::abs(angle - o.angle) <= 0.01f &&
           a == o.a && b == o.b;
}

SdlRenderer::Look SdlRenderer::atRest(const Look& look) const {
    if (layerScale_ == 1) return look;
    // The root scales its subtree about its own position: undone about that point.
    Look rest = look;
    rest.scale = look.scale / layerScale_;
    rest.offset = (look.offset - layerPivot_) / layerScale_ + layerPivot_;
    return rest;
}

bool SdlRenderer::collectLayerItems(const GameObject& go, Look look) {
    if (!go.activeSelf()) return true;
    look = buttonLook(go, look);
    for (auto& c : go.components()) {
        if (!c->enabled()) continue;
        const Component* comp = c.get();
        // A material animates its picture; a stroke is drawn as it grows.
        bool live = false;
        if (auto* img = dynamic_cast<const Image*>(comp)) {
            live = live || !img->material.shader.empty();
            // A plain rectangle is filled as fast as a layer is copied; a large one (a dim)
            // would stretch the layer over the whole frame.
            if (img->sprite.empty()) {
                Placement p = place(go, img->size, look);
                live = live || p.size.x * p.size.y * 4 >= vw_ * vh_;
            }
        } else if (auto* sr = dynamic_cast<const SpriteRenderer*>(comp))
            live = live || !sr->material.shader.empty();
        else if (dynamic_cast<const LineRenderer*>(comp))
            live = true;
        else if (!dynamic_cast<const Text*>(comp))
            continue;
        layerItems_.push_back({&go, comp, look, live});
    }
    if (enabledComponent<ScrollList>(go)) return false;  // clipped: drawn as it is
    for (auto* child : go.children())
        if (!collectLayerItems(*child, look)) return false;
    return true;
}

SdlRenderer::ItemKey SdlRenderer::keyOf(const LayerItem& item) {
    ItemKey k;
    k.c = item.c;
    const Look rest = atRest(item.look);
    const GameObject& go = *item.go;
    auto placed = [&](Vec2 size) {
        Placement p = place(go, size, rest);
        k.centre = p.centre, k.size = p.size, k.angle = p.angle;
    };
    if (auto* img = dynamic_cast<const Image*>(item.c)) {
        placed(img->size);
        k.a = img->sprite;
        k.color = shaded(img->color, rest.shade, rest.opacity);
        k.flags = 1 | (img->preserveAspect ? 2 : 0) | (go.lossyScale().x < 0 ? 4 : 0);
    } else if (auto* txt = dynamic_cast<const Text*>(item.c)) {
        placed(txt->size);
        k.a = txt->text;
        k.b = txt->font;
        k.color = shaded(txt->color, rest.shade, rest.opacity);
        k.px = static_cast<int>(
            std::lround(txt->fontSize * std::abs(go.lossyScale().y) * ppu_ * rest.scale));
        k.flags = 8 | static_cast<int>(txt->alignment) << 4;
    } else if (auto* sr = dynamic_cast<const SpriteRenderer*>(item.c)) {
        Vec2 size = sr->size;
        if (size.x <= 0 || size.y <= 0)
            size = pictures_.nativeSize(sr->sprite) / kCanvasPixelsPerUnit;
        placed(size);
        k.a = sr->sprite;
        k.color = shaded(sr->color, rest.shade, rest.opacity);
        k.flags = 64 | (sr->flipX != (go.lossyScale().x < 0) ? 4 : 0);
    }
    return k;
}

void SdlRenderer::drawLayerItem(const LayerItem& item, const Look& look) {
    if (auto* img = dynamic_cast<const Image*>(item.c))
        drawImage(*item.go, *img, look);
    else if (auto* txt = dynamic_cast<const Text*>(item.c))
        drawText(*item.go, *txt, look);
    else if (auto* sr = dynamic_cast<const SpriteRenderer*>(item.c))
        drawSprite(*item.go, *sr, look);
    else if (auto* lr = dynamic_cast<const LineRenderer*>(item.c))
        drawLine(*lr);
}

void SdlRenderer::dropLayers(LayerRoot& root) {
    for (Layer& l : root.layers) spareLayer(l.pixels);
    root.layers.clear();
}

void SdlRenderer::releaseLayerSurfaces() {
    for (SDL_Surface* s : spareLayers_) SDL_FreeSurface(s);
    spareLayers_.clear();
    if (layerCanvas_) SDL_FreeSurface(layerCanvas_);
    if (scratch_) SDL_FreeSurface(scratch_);
    layerCanvas_ = scratch_ = nullptr;
    slice_.reset();
}

void SdlRenderer::prepareLayerSurfaces() {
    if (!softwareTarget_ || !layeredHidden_ || !layerRoots_.empty()) return;
    const int w = softwareTarget_->w, h = softwareTarget_->h;
    const bool canvas = layerCanvas_ && layerCanvas_->w == w && layerCanvas_->h == h;
    const bool spare = std::any_of(spareLayers_.begin(), spareLayers_.end(),
                                   [&](SDL_Surface* s) { return s->w >= w && s->h >= h; });
    const bool scaled = scratch_ && scratch_->w > w && scratch_->h >= h;
    if (canvas && spare && scaled) return;
    // Each costs about a millisecond (its pages), so one a frame and only in a quick one.
    if (workMs() - renderWorkStart_ >= layerLeftMs_) return;
    if (!canvas) {
        if (layerCanvas_) SDL_FreeSurface(layerCanvas_);
        layerCanvas_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        return;
    }
    // Made cleared, so their pages are all written now. The scaled copy's is what an opening
    // popup draws through.
    if (!spare)
        spareLayer(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    else
        makeScratch(w, h);
}

void SdlRenderer::makeScratch(int w, int h) {
    // The frame's size at once, and wide enough for a popup's overshoot past its rest size
    // (about a tenth): grown with a popup scaling in, it was made again (its pages cleared) on
    // nearly every frame of the opening.
    const int fw = softwareTarget_->w, fh = softwareTarget_->h;
    const int sw = std::max({w, fw + fw / 8, scratch_ ? scratch_->w : 0});
    const int sh = std::max({h, fh, scratch_ ? scratch_->h : 0});
    if (scratch_) SDL_FreeSurface(scratch_);
    scratch_ = SDL_CreateRGBSurfaceWithFormat(0, sw, sh, 32, SDL_PIXELFORMAT_ARGB8888);
}

SDL_Surface* SdlRenderer::layerSurface(int w, int h) {
    // The smallest spare that holds it.
    auto best = spareLayers_.end();
    for (auto it = spareLayers_.begin(); it != spareLayers_.end(); ++it)
        if ((*it)->w >= w && (*it)->h >= h &&
            (best == spareLayers_.end() || (*it)->w * (*it)->h < (*best)->w * (*best)->h))
            best = it;
    if (best != spareLayers_.end()) {
        SDL_Surface* s = *best;
        spareLayers_.erase(best);
        return s;
    }
    return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
}

void SdlRenderer::spareLayer(SDL_Surface* s) {
    if (!s) return;
    // A few are kept (a popup's layers, about 4 MB): the next popup takes them.
    constexpr size_t kSpares = 3;
    spareLayers_.push_back(s);
    if (spareLayers_.size() > kSpares) {
        auto smallest = std::min_element(
            spareLayers_.begin(), spareLayers_.end(),
            [](SDL_Surface* a, SDL_Surface* b) { return a->w * a->h < b->w * b->h; });
        SDL_FreeSurface(*smallest);
        spareLayers_.erase(smallest);
    }
}

void SdlRenderer::dropSlice() {
    if (!slice_) return;
    const SDL_Rect whole{0, 0, layerCanvas_ ? layerCanvas_->w : 0,
                         layerCanvas_ ? layerCanvas_->h : 0};
    SDL_Rect area{};
    if (layerCanvas_ && slice_->noted.w > 0 && SDL_IntersectRect(&slice_->noted, &whole, &area))
        for (int y = area.y; y < area.y + area.h; ++y)
            std::memset(static_cast<uint8_t*>(layerCanvas_->pixels) +
                            static_cast<size_t>(y) * static_cast<size_t>(layerCanvas_->pitch) +
                            static_cast<size_t>(area.x) * 4,
                        0, static_cast<size_t>(area.w) * 4);
    slice_.reset();
}

SdlRenderer::Made SdlRenderer::makeLayer(Layer& layer, size_t first, size_t count,
                                         const GameObject* root, bool sliced) {
    const int w = softwareTarget_->w, h = softwareTarget_->h;
    if (slice_) {
        // Another run's slice holds the canvas: it goes on unless it has been left.
        const bool same = slice_->root == root && slice_->first == first &&
                          slice_->keys.size() == count &&
                          std::equal(slice_->keys.begin(), slice_->keys.end(),
                                     layerKeys_.begin() + static_cast<long>(first),
                                     [](const ItemKey& a, const ItemKey& b) { return a.same(b); });
        if (!same && frame_ - slice_->frame < 2) return Made::Later;
        if (!same) dropSlice();
    }
    if (!layerCanvas_ || layerCanvas_->w != w || layerCanvas_->h != h) {
        if (layerCanvas_) SDL_FreeSurface(layerCanvas_);
        // Created cleared and kept clear between layers; kept for the next popup too (its
        // pages made again would cost a millisecond or two of that popup's first frame).
        layerCanvas_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        slice_.reset();  // what it had drawn went with the old canvas
        if (!layerCanvas_) return Made::Failed;
    }
    if (layerCanvas_->pitch != softwareTarget_->pitch || SDL_MUSTLOCK(softwareTarget_))
        return Made::Failed;
    if (!slice_) {
        slice_.emplace();
        slice_->root = root;
        slice_->first = slice_->next = first;
        slice_->keys.assign(layerKeys_.begin() + static_cast<long>(first),
                            layerKeys_.begin() + static_cast<long>(first + count));
    }
    Slice& s = *slice_;
    s.frame = frame_;
    s.atRest = s.atRest && layerScale_ == 1;
    // Drawn by the very paths a frame is drawn by, into the canvas in place of the frame. A
    // sliced run stops once the frame has spent its time (2 ms unless the layer time is set),
    // a third of it at least.
    const double sliceUntilMs = layerLeftMs_ + 0.8;
    const size_t least = sliced ? (count + 2) / 3 : count;
    SDL_RenderFlush(renderer_);
    void* frame = softwareTarget_->pixels;
    softwareTarget_->pixels = layerCanvas_->pixels;
    const int inexact = inexact_, missing = missing_;
    const size_t standIns = pictures_.standInsDrawn();
    noting_ = true;
    noted_ = s.noted;
    std::swap(layerPictures_, s.pictures);
    const size_t from = s.next;
    while (s.next < first + count &&
           (s.next - from < least || workMs() - renderWorkStart_ < sliceUntilMs)) {
        drawLayerItem(layerItems_[s.next], atRest(layerItems_[s.next].look));
        ++s.next;
        ++stats_.layerParts;
    }
    SDL_RenderFlush(renderer_);
    softwareTarget_->pixels = frame;
    noting_ = false;
    s.noted = noted_;
    std::swap(layerPictures_, s.pictures);
    s.inexact += inexact_ - inexact;
    s.missing += missing_ - missing;
    s.standIns += pictures_.standInsDrawn() - standIns;
    if (s.next < first + count) return Made::Later;

    // Only where the parts drew is scanned for what they cover, cut and cleared again.
    const SDL_Rect whole{0, 0, w, h};
    SDL_Rect area{}, box{0, 0, 0, 0};
    if (noted_.w > 0 && SDL_IntersectRect(&noted_, &whole, &area))
        box = coveredBounds(layerCanvas_, area);
    if (layer.pixels && (layer.pixels->w < box.w || layer.pixels->h < box.h)) {
        spareLayer(layer.pixels);
        layer.pixels = nullptr;
    }
    if (!layer.pixels && box.w > 0) layer.pixels = layerSurface(box.w, box.h);
    for (int y = box.y; y < box.y + box.h; ++y) {
        auto* row = static_cast<uint8_t*>(layerCanvas_->pixels) +
                    static_cast<size_t>(y) * static_cast<size_t>(layerCanvas_->pitch) +
                    static_cast<size_t>(box.x) * 4;
        if (layer.pixels)
            std::memcpy(
                static_cast<uint8_t*>(layer.pixels->pixels) +
                    static_cast<size_t>(y - box.y) * static_cast<size_t>(layer.pixels->pitch),
                row, static_cast<size_t>(box.w) * 4);
        std::memset(row, 0, static_cast<size_t>(box.w) * 4);
    }
    Slice done = std::move(*slice_);
    slice_.reset();
    if (box.w > 0 && !layer.pixels) return Made::Failed;
    layer.box = box;
    layer.pictures = std::move(done.pictures);
    layer.keys = std::move(done.keys);
    layer.exact = done.inexact == 0 && done.standIns == 0;
    layer.atRest = done.atRest;
    layer.whole = done.missing == 0;
    layer.made = frame_;
    return Made::Done;
}

bool SdlRenderer::drawLayered(const GameObject& go, const Look& look) {
    if (!softwareTarget_ || softwareTarget_->format->format != SDL_PIXELFORMAT_ARGB8888 ||
        SDL_GetRenderTarget(renderer_) || !clips_.empty())
        return false;
    const Vec3 ls = go.localScale();
    // Next to nothing of it shows (a popup's first frame).
    if (ls.x < 0.05f || std::abs(ls.x - ls.y) > 1e-4f * ls.x) return false;
    layerItems_.clear();
    if (!collectLayerItems(go, look)) return false;
    layerScale_ = ls.x;
    layerPivot_ = look.apply(toScreen(go.position()));
    LayerRoot& root = layerRoots_[&go];
    root.seen = frame_;
    // While a popup opens its runs are layered as soon as a frame has the time for them.
    const bool opened = root.opening;

    // How long each item has stayed as it is, at rest. A popup that has just opened counts
    // all of it as held: drawn directly, its opening would cost as much as the layer every
    // frame, and what changes after its first frame is taken out again.
    const size_t n = layerItems_.size();
    layerKeys_.clear();
    // Shown at its rest size from its first frame (not scaling in): that frame draws all of
    // it anyway, and the layer costs little more; made later, it was one more slow frame.
    const bool shownAtRest = root.last.empty() && layerScale_ == 1;
    std::vector<int> held(n, root.last.empty() ? kLayerHeld : 0);
    for (size_t i = 0; i < n; ++i) {
        layerKeys_.push_back(keyOf(layerItems_[i]));
        if (i < root.last.size() && root.last[i].same(layerKeys_[i])) held[i] = root.held[i] + 1;
    }
    root.last = layerKeys_;
    root.held = held;

    // Runs of items that have held, each kept in a layer.
    struct Run {
        size_t first, count;
        int layer;
        int held;  // frames it has been a run
    };
    std::vector<Run> runs;
    for (size_t i = 0; i < n && runs.size() < kLayersPerRoot;) {
        if (layerItems_[i].live || held[i] < kLayerHeld) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < n && !layerItems_[j].live && held[j] >= kLayerHeld) ++j;
        int had = 0;
        for (const LayerRoot::RunSeen& r : root.runs)
            if (r.first == i && r.count == j - i) had = r.held + 1;
        runs.push_back({i, j - i, -1, had});
        i = j;
    }
    std::vector<Layer> kept;
    bool waiting = false;
    for (Run& run : runs) {
        auto holds = [&](const Layer& l) {
            if (l.keys.size() != run.count) return false;
            for (size_t k = 0; k < run.count; ++k)
                if (!l.keys[k].same(layerKeys_[run.first + k])) return false;
            return true;
        };
        auto it = std::find_if(root.layers.begin(), root.layers.end(), holds);
        Layer layer;
        if (it != root.layers.end()) {
            layer = std::move(*it);
            root.layers.erase(it);
            // Made while scaling: made again once the root rests, where every position is
            // what a direct drawing would round it to. Drawn from stand-ins: made again at
            // rest; while it scales, only when something was not drawn at all (a picture
            // still being made), a few frames later.
            const bool again =
                layer.remade < kLayerRetries &&
                (layerScale_ == 1 ? !layer.exact : !layer.whole && frame_ - layer.made >= 4);
            if ((layerScale_ == 1 && !layer.atRest) || again) {
                // Shown as it is until the new one is made (over a few frames at most).
                const Made made = makeLayer(layer, run.first, run.count, &go, true);
                if (made == Made::Failed) layer.keys.clear();
                if (made == Made::Done && again) ++layer.remade;
            }
        } else if (!opened && run.held < kRunHeld) {
            // A run just formed (a part of it pressed, changed or released) is drawn directly
            // until it has held two frames: a change that goes on (a count running down) is not
            // layered anew every frame. Made over several frames, its layer costs each of them
            // little more than the direct drawing it ends (the pen shop's was 3 to 4 ms a frame
            // for nine frames after a purchase).
            continue;
        } else if (!shownAtRest &&
                   (!picturesReady(run.first, run.count) ||
                    (opened && !frameHasTime() && root.waitFrames < kTimeWaitFrames)) &&
                   ++root.waitFrames < kOpeningFrames) {
            // Made on a later frame, once its pictures are made at their rest size (on the
            // worker, not in this frame): this one is drawn directly. While it opens, a frame
            // with time is waited for, a few frames only: drawn directly while it grows, a
            // large popup costs more each frame than its layer. A run formed by a change is
            // drawn directly at its full size meanwhile: it is made at once, over a few frames.
            waiting = true;
            continue;
        } else if (const Made made = makeLayer(layer, run.first, run.count, &go, !shownAtRest);
                   made != Made::Done) {
            // Drawn directly while it is made over the next frames.
            if (made == Made::Later) waiting = true;
            spareLayer(layer.pixels);
            continue;
        }
        if (layer.keys.empty()) {
            spareLayer(layer.pixels);
            continue;
        }
        run.layer = static_cast<int>(kept.size());
        layer.used = frame_;
        // Its pictures stay in the cache as if drawn: dropped while the popup shows, they
        // would be made again (on the worker the next level's art waits for) once it hides.
        for (const LayerPicture& pic : layer.pictures) pictures_.touch(pic.sprite, pic.w, pic.h);
        kept.push_back(std::move(layer));
    }
    // A layer no run matched is kept a while: a change that goes back (a button let go)
    // finds its layer again instead of making it anew.
    for (Layer& l : root.layers) {
        if (frame_ - l.used <= kLayerSpareFrames && kept.size() < 2 * kLayersPerRoot)
            kept.push_back(std::move(l));
        else
            spareLayer(l.pixels);
    }
    root.layers = std::move(kept);
    if (!waiting || ++root.openFrames >= kOpeningFrames) root.opening = false;
    if (!waiting) root.waitFrames = 0;
    root.runs.clear();
    for (const Run& run : runs) root.runs.push_back({run.first, run.count, run.held});

    // In order: each run's layer, and every other item drawn as it is.
    const SDL_Rect whole{0, 0, softwareTarget_->w, softwareTarget_->h};
    size_t next = 0;
    for (size_t i = 0; i < n;) {
        while (next < runs.size() && runs[next].first < i) ++next;
        if (next < runs.size() && runs[next].first == i && runs[next].layer >= 0) {
            const Layer& layer = root.layers[static_cast<size_t>(runs[next].layer)];
            i += runs[next].count;
            if (layer.box.w <= 0) continue;
            SDL_RenderFlush(renderer_);
            const SDL_Rect all{0, 0, layer.box.w, layer.box.h};
            if (layerScale_ == 1) {
                layOverArgb8888(softwareTarget_, whole, layer.pixels, all, layer.box.x,
                                layer.box.y);
                continue;
            }
            const float s = layerScale_;
            const Vec2 P = layerPivot_;
            const int x0 = static_cast<int>(std::lround(P.x + (layer.box.x - P.x) * s));
            const int y0 = static_cast<int>(std::lround(P.y + (layer.box.y - P.y) * s));
            const int x1 =
                static_cast<int>(std::lround(P.x + (layer.box.x + layer.box.w - P.x) * s));
            const int y1 =
                static_cast<int>(std::lround(P.y + (layer.box.y + layer.box.h - P.y) * s));
            SDL_Rect part{0, 0, std::max(1, x1 - x0), std::max(1, y1 - y0)};
            if (!scratch_ || scratch_->w < part.w || scratch_->h < part.h)
                makeScratch(part.w, part.h);
            // Colours times alpha filter without dark fringes.
            if (scratch_ && SDL_SoftStretchLinear(layer.pixels, &all, scratch_, &part) == 0)
                layOverArgb8888(softwareTarget_, whole, scratch_, part, x0, y0);
            continue;
        }
        fromRest_ = layerScale_ != 1;
        drawLayerItem(layerItems_[i], layerItems_[i].look);
        fromRest_ = false;
        ++i;
    }
    return true;
}

void SdlRenderer::noteDrawn(Vec2 centre, Vec2 size, float angle, Vec2 pivot) {
    if (!noting_) return;
    // A turned box is held by the circle about its pivot through its farthest corner; two
    // pixels more for the rounding and filtering of its edges.
    float hx = size.x / 2, hy = size.y / 2;
    Vec2 c = centre;
    if (std::abs(angle) >= 0.01f) {
        const float dx = std::abs(centre.x - pivot.x) + hx, dy = std::abs(centre.y - pivot.y) + hy;
        hx = hy = std::sqrt(dx * dx + dy * dy);
        c = pivot;
    }
    const int x0 = static_cast<int>(std::floor(c.x - hx)) - 2;
    const int y0 = static_cast<int>(std::floor(c.y - hy)) - 2;
    const int x1 = static_cast<int>(std::ceil(c.x + hx)) + 2;
    const int y1 = static_cast<int>(std::ceil(c.y + hy)) + 2;
    if (noted_.w <= 0) {
        noted_ = {x0, y0, x1 - x0, y1 - y0};
        return;
    }
    const int nx0 = std::min(noted_.x, x0), ny0 = std::min(noted_.y, y0);
    const int nx1 = std::max(noted_.x + noted_.w, x1), ny1 = std::max(noted_.y + noted_.h, y1);
    noted_ = {nx0, ny0, nx1 - nx0, ny1 - ny0};
}

void SdlRenderer::drawSprite(const GameObject& go, const SpriteRenderer& sr, const Look& look) {
    if (sr.sprite.empty()) return;
    Vec2 size = sr.size;
    if (size.x <= 0 || size.y <= 0) size = pictures_.nativeSize(sr.sprite) / kCanvasPixelsPerUnit;
    Placement p = place(go, size, look);
    bool flip = sr.flipX != (go.lossyScale().x < 0);
    drawPicture(sr.sprite, p, shaded(sr.color, look.shade, look.opacity), flip, false, sr.material,
                restDivOf(look));
    ++stats_.sprites;
}

void SdlRenderer::drawImage(const GameObject& go, const Image& img, const Look& look) {
    Placement p = place(go, img.size, look);
    Color tint = shaded(img.color, look.shade, look.opacity);
    if (img.sprite.empty()) {
        drawQuad(p, tint);
        if (img.material.shader == "Shine") drawShine(p, nullptr, false, img.material, tint.a);
    } else {
        drawPicture(img.sprite, p, tint, go.lossyScale().x < 0, img.preserveAspect, img.material,
                    restDivOf(look));
    }
    ++stats_.images;
}

void SdlRenderer::drawPicture(const std::string& sprite, const Placement& p, Color tint, bool flip,
                              bool preserveAspect, const Material& material, float restDiv) {
    if (tint.a <= 0 || p.size.x < 0.5f || p.size.y < 0.5f) return;
    const bool shine = material.shader == "Shine";
    SdlPictures::Picture pic;
    Vec2 native = pictures_.nativeSize(sprite);
    Placement drawn = p;
    if (preserveAspect && native.x > 0 && native.y > 0) {
        float s = std::min(p.size.x / native.x, p.size.y / native.y);
        drawn.size = native * s;
    }
    const int w = std::max(1, static_cast<int>(std::lround(drawn.size.x)));
    const int h = std::max(1, static_cast<int>(std::lround(drawn.size.y)));
    noteDrawn(drawn.centre, drawn.size, drawn.angle, drawn.centre);
    int askW = w, askH = h;
    if (restDiv != 1) {
        const int rw = std::max(1, static_cast<int>(std::lround(drawn.size.x / restDiv)));
        const int rh = std::max(1, static_cast<int>(std::lround(drawn.size.y / restDiv)));
        if (pictures_.ready(sprite, rw, rh)) askW = rw, askH = rh;
    }
    if (!pictures_.get(sprite, askW, askH, shine, pic)) {
        ++inexact_, ++missing_;
        return;
    }
    if (!pic.fallback && (pic.w != askW || pic.h != askH)) ++inexact_;
    if (noting_ && !pic.fallback) layerPictures_.push_back({sprite, pic.w, pic.h});
    SDL_Color c = pic.fallback ? SDL_Color{255, 255, 255, 255} : sdlColour(tint);
    SDL_SetTextureColorMod(pic.texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(pic.texture, c.a);
    if (pic.w == w && pic.h == h && std::abs(drawn.angle) < 0.01f && !flip) {
        // Whole pixels at the texture's own size: a plain copy.
        SDL_Rect dst{static_cast<int>(std::lround(drawn.centre.x - w / 2.0f)),
                     static_cast<int>(std::lround(drawn.centre.y - h / 2.0f)), w, h};
        SDL_RenderCopy(renderer_, pic.texture, nullptr, &dst);
    } else {
        SDL_FRect dst{drawn.centre.x - drawn.size.x / 2, drawn.centre.y - drawn.size.y / 2,
                      drawn.size.x, drawn.size.y};
        copy(pic.texture, dst, drawn.angle, nullptr, flip);
    }
    if (shine && !pic.fallback) drawShine(drawn, pic.silhouette, flip, material, tint.a);
}

void SdlRenderer::copy(SDL_Texture* texture, const SDL_FRect& dst, float angle,
                       const SDL_FPoint* pivot, bool flip) {
    // Turned, mirrored or scaled copies into the frame's own pixels are drawn here: SDL's
    // software renderer makes a new surface for each (a turned 450-pixel picture cost 9 ms).
    const bool upright = std::abs(angle) < 0.01f && !flip;
    if (softwareTarget_ && !SDL_GetRenderTarget(renderer_)) {
        Uint32 format = 0;
        int access = 0, tw = 0, th = 0;
        SDL_BlendMode mode = SDL_BLENDMODE_NONE;
        SDL_QueryTexture(texture, &format, &access, &tw, &th);
        SDL_GetTextureBlendMode(texture, &mode);
        const bool plain =
            upright && static_cast<int>(dst.w) == tw && static_cast<int>(dst.h) == th;
        if (!plain && format == SDL_PIXELFORMAT_ARGB8888 && access == SDL_TEXTUREACCESS_STREAMING &&
            mode == SDL_BLENDMODE_BLEND) {
            SDL_Color mod{255, 255, 255, 255};
            SDL_GetTextureColorMod(texture, &mod.r, &mod.g, &mod.b);
            SDL_GetTextureAlphaMod(texture, &mod.a);
            SDL_RenderFlush(renderer_);
            void* pixels = nullptr;
            int pitch = 0;
            if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
                SDL_Rect clip = clips_.empty()
                                    ? SDL_Rect{0, 0, softwareTarget_->w, softwareTarget_->h}
                                    : clips_.back();
                SoftPixels src{static_cast<const uint32_t*>(pixels), tw, th, pitch};
                bool done;
                if (upright) {
                    // Where SDL's renderer puts a copy's rectangle.
                    SDL_Rect to{static_cast<int>(dst.x), static_cast<int>(dst.y),
                                static_cast<int>(dst.w), static_cast<int>(dst.h)};
                    if (!scratch_ || scratch_->w < to.w || scratch_->h < to.h)
                        makeScratch(to.w, to.h);
                    done = blendScaledArgb8888(softwareTarget_, clip, src, to, mod, scratch_);
                } else {
                    // SDL's renderer turns whole pixels: its rectangle and pivot cut down.
                    const SDL_FRect whole{std::trunc(dst.x), std::trunc(dst.y), std::trunc(dst.w),
                                          std::trunc(dst.h)};
                    SDL_FPoint centre{whole.w / 2, whole.h / 2};
                    if (pivot) centre = {std::trunc(pivot->x), std::trunc(pivot->y)};
                    done =
                        blendTransformedArgb8888(softwareTarget_, clip, src, whole, angle, &centre,
                                                 flip, mod, &turnedBlocks(texture, src));
                }
                SDL_UnlockTexture(texture);
                if (done) return;
            }
        }
    }
    // The plain copy skips the software renderer's rotation path, which makes a temporary
    // surface for every call.
    if (upright)
        SDL_RenderCopyF(renderer_, texture, nullptr, &dst);
    else
        SDL_RenderCopyExF(renderer_, texture, nullptr, &dst, angle, pivot,
                          flip ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
}

const TurnedCopyBlocks& SdlRenderer::turnedBlocks(SDL_Texture* texture, const SoftPixels& pixels) {
    // Sorting a picture's blocks reads all its pixels; a texture a turned copy reads is written
    // once, when it is made (softReadableTexture), so they are kept under a tag in the texture
    // (one made anew where a freed one was has none).
    auto tag = reinterpret_cast<uintptr_t>(SDL_GetTextureUserData(texture));
    if (tag == 0) {
        tag = ++lastTag_;
        SDL_SetTextureUserData(texture, reinterpret_cast<void*>(tag));
    }
    auto it = std::find_if(turnedBlocks_.begin(), turnedBlocks_.end(), [&](const KeptBlocks& k) {
        return k.tag == tag && k.blocks.describes(pixels);
    });
    if (it == turnedBlocks_.end()) {
        constexpr size_t kKept = 4;
        if (turnedBlocks_.size() == kKept) turnedBlocks_.pop_back();
        turnedBlocks_.insert(turnedBlocks_.begin(), {tag, turnedCopyBlocks(pixels)});
    } else if (it != turnedBlocks_.begin()) {
        std::rotate(turnedBlocks_.begin(), it, it + 1);
    }
    return turnedBlocks_.front().blocks;
}

void SdlRenderer::drawQuad(const Placement& p, Color tint) {
    if (tint.a <= 0) return;
    noteDrawn(p.centre, p.size, p.angle, p.centre);
    SDL_Color c = sdlColour(tint);
    if (std::abs(p.angle) < 0.01f) {
        // An upright box is a rectangle fill: the software renderer blends a rectangle far
        // faster than it fills two triangles (a popup's full-screen dim costs a tenth).
        int x0 = static_cast<int>(std::lround(p.centre.x - p.size.x / 2));
        int x1 = static_cast<int>(std::lround(p.centre.x + p.size.x / 2));
        int y0 = static_cast<int>(std::lround(p.centre.y - p.size.y / 2));
        int y1 = static_cast<int>(std::lround(p.centre.y + p.size.y / 2));
        if (x1 <= x0 || y1 <= y0) return;
        SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
        if (softwareTarget_ && c.a < 255 && r.w * r.h >= 4096 && !SDL_GetRenderTarget(renderer_)) {
            SDL_Rect clipped = r;
            if (!clips_.empty() && !SDL_IntersectRect(&r, &clips_.back(), &clipped)) return;
            SDL_RenderFlush(renderer_);
            if (blendFillArgb8888(softwareTarget_, clipped, c)) return;
        }
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        SDL_SetRenderDrawBlendMode(renderer_,
                                   c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_RenderFillRect(renderer_, &r);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        return;
    }
    SDL_Vertex v[4];
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        Vec2 q = boxPoint(p.centre, p.size, p.angle, uv[i][0], uv[i][1]);
        v[i] = {{q.x, q.y}, c, {uv[i][0], uv[i][1]}};
    }
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    for (auto& q : v) q.position.x += geometryBias_, q.position.y += geometryBias_;
    SDL_RenderGeometry(renderer_, nullptr, v, 4, idx, 6);
}

void SdlRenderer::drawShine(const Placement& p, SDL_Texture* silhouette, bool flip,
                            const Material& material, float opacity) {
    // The band in the picture's own coordinates: s = u + slant * (1 - v) runs from 0 at the
    // bottom-left to 1 + slant at the top-right; the band is centred on c, `width` wide, and
    // fades in and out over its outer thirds.
    const float width = std::max(0.01f, material.GetFloat("_Width", 0.25f));
    const float t = material.GetFloat("_TimeController", 0);
    const float c = -width / 2 + t * (1 + kShineSlant + width);
    const float knots[4] = {c - width / 2, c - width / 6, c + width / 6, c + width / 2};
    const float alphas[4] = {0, 1, 1, 0};
    auto sOf = [](Vec2 q) { return q.x + kShineSlant * (1 - q.y); };

    for (int strip = 0; strip < 3; ++strip) {
        float lo = knots[strip], hi = knots[strip + 1];
        if (hi <= 0 || lo >= 1 + kShineSlant) continue;
        // Clip the unit square to lo <= s <= hi.
        std::vector<Vec2> poly = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int side = 0; side < 2; ++side) {
            std::vector<Vec2> next;
            auto inside = [&](Vec2 q) { return side == 0 ? sOf(q) >= lo : sOf(q) <= hi; };
            float edge = side == 0 ? lo : hi;
            for (size_t i = 0; i < poly.size(); ++i) {
                Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
                bool ia = inside(a), ib = inside(b);
                if (ia) next.push_back(a);
                if (ia != ib) {
                    float k = (edge - sOf(a)) / (sOf(b) - sOf(a));
                    next.push_back(a + (b - a) * k);
                }
            }
            poly = std::move(next);
            if (poly.size() < 3) break;
        }
        if (poly.size() < 3) continue;
        std::vector<SDL_Vertex> verts;
        std::vector<int> idx;
        for (Vec2 q : poly) {
            float k = std::clamp((sOf(q) - lo) / (hi - lo), 0.0f, 1.0f);
            float a = alphas[strip] + (alphas[strip + 1] - alphas[strip]) * k;
            Vec2 s = boxPoint(p.centre, p.size, p.angle, q.x, q.y);
            verts.push_back({{s.x, s.y},
                             {255, 255, 255, byte(a * kShineOpacity * opacity)},
                             {flip ? 1 - q.x : q.x, q.y}});
        }
        for (int i = 1; i + 1 < static_cast<int>(verts.size()); ++i) {
            idx.push_back(0);
            idx.push_back(i);
            idx.push_back(i + 1);
        }
        if (silhouette) SDL_SetTextureColorMod(silhouette, 255, 255, 255);
        for (auto& q : verts) q.position.x += geometryBias_, q.position.y += geometryBias_;
        SDL_RenderGeometry(renderer_, silhouette, verts.data(), static_cast<int>(verts.size()),
                           idx.data(), static_cast<int>(idx.size()));
    }
}

void SdlRenderer::drawText(const GameObject& go, const Text& txt, const Look& look) {
    if (txt.text.empty()) return;
    Vec3 s = go.lossyScale();
    int px = static_cast<int>(std::lround(txt.fontSize * std::abs(s.y) * ppu_ * look.scale));
    if (px < 1) return;
    Placement p = place(go, txt.size, look);
    auto align = static_cast<SdlText::Align>(static_cast<int>(txt.alignment));
    const SdlText::Rendered* r = nullptr;
    int boxW = static_cast<int>(p.size.x);
    Color tint = shaded(txt.color, look.shade, look.opacity);
    SDL_Color c = sdlColour(tint);
    const SDL_Color rgb{c.r, c.g, c.b, 255};
    // A string changing size (a popup scaling in) is drawn scaled from a size rendered before.
    float scale = 1;
    const bool oneLine = txt.text.find('\n') == std::string::npos;
    const float restDiv = restDivOf(look);
    if (restDiv != 1) {
        // Scaled from its rendering at rest, chosen as at rest: one line unless that is wider
        // than its box. Rendered now if it is not yet: the layer needs it at that size soon.
        const int restPx = static_cast<int>(
            std::lround(txt.fontSize * std::abs(s.y) * ppu_ * look.scale / restDiv));
        const int restW = static_cast<int>(p.size.x / restDiv);
        if (restPx >= 1) {
            r = oneLine ? text_.get(txt.font, restPx, txt.text, 0, align, rgb) : nullptr;
            if ((!r || r->w > restW) && restW >= restPx)
                r = text_.get(txt.font, restPx, txt.text, restW, align, rgb);
        }
        if (r) scale = static_cast<float>(px) / static_cast<float>(restPx);
    }
    const bool fromRestText = r != nullptr;
    if (!r && oneLine) r = text_.getSizing(txt.font, px, txt.text, 0, align, rgb, scale);
    if (!fromRestText && (!r || r->w * scale > boxW) && boxW >= px)
        r = text_.getSizing(txt.font, px, txt.text, boxW, align, rgb, scale);
    if (!r || scale != 1) ++inexact_;
    if (!r) {
        ++missing_;
        return;
    }
    SDL_SetTextureColorMod(r->texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(r->texture, c.a);
    const float w = scale == 1 ? static_cast<float>(r->w) : r->w * scale;
    const float h = scale == 1 ? static_cast<float>(r->h) : r->h * scale;
    float x = txt.alignment == Text::Align::Left    ? p.centre.x - p.size.x / 2
              : txt.alignment == Text::Align::Right ? p.centre.x + p.size.x / 2 - w
                                                    : p.centre.x - w / 2.0f;
    SDL_FRect dst{std::round(x), std::round(p.centre.y - h / 2.0f), w, h};
    SDL_FPoint pivot{p.centre.x - dst.x, p.centre.y - dst.y};
    noteDrawn({dst.x + dst.w / 2, dst.y + dst.h / 2}, {dst.w, dst.h}, p.angle, p.centre);
    copy(r->texture, dst, p.angle, &pivot, false);
    ++stats_.texts;
}

void SdlRenderer::drawLine(const LineRenderer& lr, bool retained) {
    const int n = lr.positionCount();
    if (n == 0 || lr.width <= 0) return;
    if (retained && drawRetainedLine(lr)) return;
    linePoints_.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        linePoints_[static_cast<size_t>(i)] = toScreen(lr.positions[static_cast<size_t>(i)]);
    drawStrokeRange(lr, linePoints_.data(), 0, n - 1, n);
}

void SdlRenderer::drawStrokeRange(const LineRenderer& lr, const Vec2* points, int first, int last,
                                  int n) {
    const int count = last - first + 1;
    if (count <= 0) return;
    lineColours_.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        float t = n > 1 ? static_cast<float>(first + i) / static_cast<float>(n - 1) : 0.0f;
        lineColours_[static_cast<size_t>(i)] = render::toRgba8(lr.colorGradient.Evaluate(t));
    }
    auto fill = [&](const render::LineStyle& style, const std::vector<render::Rgba8>& colours) {
        render::buildLineMesh(points + first, colours.data(), count, style, mesh_);
        if (mesh_.indices.empty()) return;
        // An opaque stroke needs no blending (the software renderer fills it much faster).
        bool opaque = std::all_of(colours.begin(), colours.end(),
                                  [](const render::Rgba8& c) { return c.a == 255; });
        if (opaque) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        for (float& v : mesh_.xy) v += geometryBias_;
        SDL_RenderGeometryRaw(renderer_, nullptr, mesh_.xy.data(), 2 * sizeof(float),
                              reinterpret_cast<const SDL_Color*>(mesh_.colors.data()),
                              sizeof(render::Rgba8), nullptr, 0, mesh_.vertexCount(),
                              mesh_.indices.data(), static_cast<int>(mesh_.indices.size()), 4);
        if (opaque) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        stats_.lineVertices += mesh_.vertexCount();
    };
    if (lr.outlineWidth > 0) {
        // The rim first, as one wider band in the outline colour. A piece that continues a
        // stroke leaves its start cap off, so the rim never crosses the part already drawn.
        rimColours_.resize(lineColours_.size());
        for (size_t i = 0; i < lineColours_.size(); ++i) {
            Color c = lr.outlineColor;
            c.a *= lineColours_[i].a / 255.0f;
            rimColours_[i] = render::toRgba8(c);
        }
        render::LineStyle rim{(lr.width + 2 * lr.outlineWidth) * ppu_, lr.roundCaps};
        rim.startCap = first == 0;
        rim.mergeDistance = 1.5f;
        fill(rim, rimColours_);
    }
    // Points under a pixel apart add nothing visible but cost triangles to fill.
    render::LineStyle style{lr.width * ppu_, lr.roundCaps};
    style.mergeDistance = 1.5f;
    fill(style, lineColours_);
    ++stats_.lines;
}

namespace {
// Strokes shorter than this are drawn whole every frame (as cheap as the layers, and exact).
constexpr int kLayeredFrom = 512;
// Points of the back layer drawn each frame (512 made a 10,000-point stroke's frames miss 4 ms).
constexpr int kSlice = 256;
}  // namespace

bool SdlRenderer::drawRetainedLine(const LineRenderer& lr) {
    const int n = lr.positionCount();
    if (n < kLayeredFrom || !SDL_RenderTargetSupported(renderer_) || SDL_GetRenderTarget(renderer_))
        return false;
    // Blended strokes depend on what lies under each piece; only opaque ones are layered.
    for (const auto& key : lr.colorGradient.alphaKeys)
        if (key.second < 1) return false;
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    StrokeLayer& L = strokeLayers_[&lr];
    L.lastFrame = frame_;
    const float view[7] = {vx_, vy_, vw_, vh_, ppu_, cameraPos_.x, cameraPos_.y};
    const size_t had = L.positions.size();
    bool same = L.w == ow && L.h == oh && L.width == lr.width && L.roundCaps == lr.roundCaps &&
                L.outlineWidth == lr.outlineWidth && L.outlineColor == lr.outlineColor &&
                L.gradient.colorKeys == lr.colorGradient.colorKeys &&
                L.gradient.alphaKeys == lr.colorGradient.alphaKeys &&
                std::equal(std::begin(view), std::end(view), std::begin(L.view)) &&
                had <= static_cast<size_t>(n) &&
                std::equal(L.positions.begin(), L.positions.end(), lr.positions.begin());
    if (!same) {
        if (L.w != ow || L.h != oh) {
            if (L.front) SDL_DestroyTexture(L.front);
            if (L.back) SDL_DestroyTexture(L.back);
            L.front = L.back = nullptr;
        }
        L.w = ow, L.h = oh;
        L.width = lr.width, L.roundCaps = lr.roundCaps, L.gradient = lr.colorGradient;
        L.outlineWidth = lr.outlineWidth, L.outlineColor = lr.outlineColor;
        std::copy(std::begin(view), std::end(view), std::begin(L.view));
        L.positions.clear();
        L.screen.clear();
        L.frontN = L.backN = L.backDone = 0;
    }
    for (SDL_Texture** t : {&L.front, &L.back}) {
        if (*t) continue;
        *t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, ow,
                               oh);
        if (!*t) {
            strokeLayers_.erase(&lr);
            return false;
        }
        SDL_SetTextureBlendMode(*t, SDL_BLENDMODE_BLEND);
    }
    const float pad = (lr.width / 2 + lr.outlineWidth) * ppu_ + 2;
    for (size_t i = L.positions.size(); i < static_cast<size_t>(n); ++i) {
        L.positions.push_back(lr.positions[i]);
        Vec2 p = toScreen(lr.positions[i]);
        if (L.screen.empty()) L.minX = L.maxX = p.x, L.minY = L.maxY = p.y;
        L.minX = std::min(L.minX, p.x - pad), L.maxX = std::max(L.maxX, p.x + pad);
        L.minY = std::min(L.minY, p.y - pad), L.maxY = std::max(L.maxY, p.y + pad);
        L.screen.push_back(p);
    }

    // A slice of the back layer.
    if (L.backN == 0 && L.frontN != n) {
        L.backN = n, L.backDone = 0;
        SDL_SetRenderTarget(renderer_, L.back);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
        SDL_RenderClear(renderer_);
    } else if (L.backN > 0) {
        SDL_SetRenderTarget(renderer_, L.back);
    }
    if (L.backN > 0) {
        int first = L.backDone, last = std::min(L.backN - 1, first + kSlice);
        drawStrokeRange(lr, L.screen.data(), first, last, L.backN);
        SDL_SetRenderTarget(renderer_, nullptr);
        L.backDone = last;
        if (last == L.backN - 1) {
            std::swap(L.front, L.back);
            L.frontN = L.backN;
            L.backN = 0;
        }
    }

    // On screen: the front layer within the stroke's box, then what it does not hold yet.
    if (L.frontN > 0) {
        SDL_Rect box{static_cast<int>(std::floor(L.minX)), static_cast<int>(std::floor(L.minY)), 0,
                     0};
        box.w = static_cast<int>(std::ceil(L.maxX)) - box.x + 1;
        box.h = static_cast<int>(std::ceil(L.maxY)) - box.y + 1;
        SDL_Rect whole{0, 0, ow, oh}, shown;
        if (SDL_IntersectRect(&box, &whole, &shown))
            SDL_RenderCopy(renderer_, L.front, &shown, &shown);
    }
    drawStrokeRange(lr, L.screen.data(), L.frontN > 0 ? L.frontN - 1 : 0, n - 1, n);
    return true;
}

void SdlRenderer::drawPill(Vec2 from, Vec2 to, float height, Color colour) {
    Vec2 pts[2] = {from, to};
    render::Rgba8 cols[2] = {render::toRgba8(colour), render::toRgba8(colour)};
    render::buildLineMesh(pts, cols, 2, {height, true}, mesh_);
    if (mesh_.indices.empty()) return;
    for (float& v : mesh_.xy) v += geometryBias_;
    SDL_RenderGeometryRaw(renderer_, nullptr, mesh_.xy.data(), 2 * sizeof(float),
                          reinterpret_cast<const SDL_Color*>(mesh_.colors.data()),
                          sizeof(render::Rgba8), nullptr, 0, mesh_.vertexCount(),
                          mesh_.indices.data(), static_cast<int>(mesh_.indices.size()), 4);
}

void SdlRenderer::drawToast(const ToastOverlay& toast, double now) {
    auto view = toast.view(now);
    if (!view || view->message.empty()) return;
    const float unit = vh_ / kCanvasHeight;
    const int px = std::max(1, static_cast<int>(std::lround(44 * unit)));
    const float padX = 56 * unit, padY = 30 * unit, maxW = vw_ * 0.84f;
    const SdlText::Rendered* r =
        text_.get(kToastFont, px, view->message, 0, SdlText::Align::Center);
    if (r && r->w > maxW - 2 * padX)
        r = text_.get(kToastFont, px, view->message, static_cast<int>(maxW - 2 * padX),
                      SdlText::Align::Center);
    if (!r) return;
    Vec2 centre{vx_ + vw_ / 2, vy_ + vh_ * 0.76f};
    float h = std::max(110 * unit, r->h + 2 * padY);
    float w = std::max(h, r->w + 2 * padX);
    // The artist's pill, cut in three so its round ends keep their shape at any width;
    // drawn by hand when the picture is missing.
    SdlPictures::Picture pill;
    Vec2 native = pictures_.nativeSize(kToastPicture);
    float pillW = native.y > 0 ? native.x * h / native.y : 0;
    if (pillW > h &&
        pictures_.get(kToastPicture, static_cast<int>(std::lround(pillW)),
                      static_cast<int>(std::lround(h)), false, pill) &&
        !pill.fallback) {
        int tw = 0, th = 0;
        SDL_QueryTexture(pill.texture, nullptr, nullptr, &tw, &th);
        int cap = th / 2;
        SDL_Rect src[3] = {{0, 0, cap, th}, {cap, 0, tw - 2 * cap, th}, {tw - cap, 0, cap, th}};
        // Whole pixels, so the three pieces meet without a seam.
        int L = static_cast<int>(std::lround(centre.x - w / 2));
        int T = static_cast<int>(std::lround(centre.y - h / 2));
        int H = static_cast<int>(std::lround(h)), W = static_cast<int>(std::lround(w));
        int C = H / 2;
        SDL_Rect dst[3] = {{L, T, C, H}, {L + C, T, W - 2 * C, H}, {L + W - C, T, C, H}};
        SDL_SetTextureColorMod(pill.texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(pill.texture, byte(view->opacity));
        for (int i = 0; i < 3; ++i) SDL_RenderCopy(renderer_, pill.texture, &src[i], &dst[i]);
    } else {
        float half = (w - h) / 2;
        drawPill(centre - Vec2{half, 0}, centre + Vec2{half, 0}, h,
                 Color::rgb(kInk, 0.85f * view->opacity));
    }
    SDL_SetTextureColorMod(r->texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(r->texture, byte(view->opacity));
    SDL_FRect dst{std::round(centre.x - r->w / 2.0f), std::round(centre.y - r->h / 2.0f),
                  static_cast<float>(r->w), static_cast<float>(r->h)};
    SDL_RenderCopyF(renderer_, r->texture, nullptr, &dst);
}

}  // namespace platform::sdl
