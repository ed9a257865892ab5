#pragma once
// Draws a world through SDL's renderer: the paper background, world sprites and strokes sorted
// by their sorting order, then every canvas in hierarchy order, then the toast.
#include <SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Math.h"
#include "platform/render/LineMesh.h"
#include "platform/render/Renderers.h"
#include "platform/sdl/SdlPictures.h"
#include "platform/sdl/SdlText.h"
#include "platform/sdl/SoftBlend.h"

namespace platform {
class World;
class GameObject;
class ToastOverlay;
class SpriteRenderer;
class LineRenderer;
class Image;
class Text;
struct Material;
class Resources;
}  // namespace platform

namespace platform::sdl {

class StartCache;

struct FrameStats {
    int sprites = 0, images = 0, texts = 0, lines = 0, lineVertices = 0;
    int layerParts = 0;  // parts drawn into a layer being made
};

class SdlRenderer {
  public:
    SdlRenderer(SDL_Renderer* renderer, Resources& resources);
    ~SdlRenderer();
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Output pixels per window point (above 1 on a HiDPI screen).
    void setPixelScale(float scale) { pixelScale_ = scale; }
    // Draws one frame (does not present it). `now` is the clock time the toast fades by.
    void render(const World& world, const ToastOverlay* toast, double now);
    const FrameStats& stats() const { return stats_; }
    SdlPictures& pictures() { return pictures_; }
    // A popup's layer is made only in a frame whose drawing so far took less than this (1.2 ms
    // unless set): tests of what layers draw lift it, a slow build would never make one.
    void setLayerTimeLeft(double ms) { layerLeftMs_ = ms; }
    SdlText& text() { return text_; }
    // What the first frame of each scene draws is kept in `cache` for the next start, and
    // taken from it at this one (see StartCache). Null: none (the default).
    void setStartCache(StartCache* cache);

    // The colours every screen shares.
    static constexpr uint32_t kPaper = 0xFFF6E6, kInk = 0x24304A, kLetterbox = 0xF2E6D0;

  private:
    // Where a UI subtree is drawn: a pressed button shrinks its subtree about its centre.
    struct Look {
        float scale = 1;
        Vec2 offset{0, 0};
        float shade = 1;
        float opacity = 1;
        float pressed = 1;  // the part of `scale` a pressed button adds
        Vec2 apply(Vec2 p) const { return p * scale + offset; }
    };
    struct Placement {
        Vec2 centre;  // output pixels
        Vec2 size;    // output pixels
        float angle;  // degrees clockwise on screen
    };
    Vec2 toScreen(Vec3 world) const;
    Placement place(const GameObject& go, Vec2 sizeWorld, const Look& look) const;
    void drawBackground();
    void collectWorld(const GameObject& go);
    void prefetchInactive(const GameObject& go);
    // restDiv: the scale a layered popup's subtree is at, undone (its pictures are drawn at rest).
    void prefetchCanvas(const GameObject& go, float restDiv = 1);
    // A hidden UI subtree (a popup built hidden) at the scale it rests at: its pictures kept
    // ready on the picture worker, its strings noted to be rendered between frames.
    void keepHiddenReady(const GameObject& go, Vec3 scale);
    void keepTextReady(const Text& txt, Vec3 scale);
    void renderPendingText();
    void drawCanvasTree(const GameObject& go, Look look);
    Look buttonLook(const GameObject& go, Look look) const;
    void drawTreeDirect(const GameObject& go, Look look);
    void drawSprite(const GameObject& go, const SpriteRenderer& sr, const Look& look);
    void drawLine(const LineRenderer& lr, bool retained = false);
    bool drawRetainedLine(const LineRenderer& lr);
    // Draws points first..last (inclusive) of `points`, coloured as points of an n-point stroke.
    void drawStrokeRange(const LineRenderer& lr, const Vec2* points, int first, int last, int n);
    void drawImage(const GameObject& go, const Image& img, const Look& look);
    void drawText(const GameObject& go, const Text& txt, const Look& look);
    // restDiv: how much larger it is at rest (see restDivOf); above or below 1 it is drawn
    // scaled from its size at rest when that is made.
    void drawPicture(const std::string& sprite, const Placement& p, Color tint, bool flip,
                     bool preserveAspect, const Material& material, float restDiv);
    // A popup scaling while drawn directly, or a button held down: what undoes it, so their
    // pictures and strings are drawn from their size at rest, not made at a size shown for a
    // few frames.
    float restDivOf(const Look& look) const { return (fromRest_ ? layerScale_ : 1) * look.pressed; }
    void drawQuad(const Placement& p, Color tint);
    void copy(SDL_Texture* texture, const SDL_FRect& dst, float angle, const SDL_FPoint* pivot,
              bool flip);
    const TurnedCopyBlocks& turnedBlocks(SDL_Texture* texture, const SoftPixels& pixels);
    void drawShine(const Placement& p, SDL_Texture* silhouette, bool flip, const Material& material,
                   float opacity);
    void drawToast(const ToastOverlay& toast, double now);
    void drawPill(Vec2 from, Vec2 to, float height, Color colour);

    SDL_Renderer* renderer_;
    SDL_Surface* softwareTarget_ = nullptr;  // headless: the frame's own pixels
    // Scaled copies pass through it: a picture drawn scaled, a popup's layer while it scales.
    SDL_Surface* scratch_ = nullptr;
    // The blocks of the pictures last drawn turned (the gift box's rays turn every frame), under
    // the tags turnedBlocks() put in their textures' user data; the latest first.
    struct KeptBlocks {
        uintptr_t tag = 0;
        TurnedCopyBlocks blocks;
    };
    std::vector<KeptBlocks> turnedBlocks_;
    uintptr_t lastTag_ = 0;
    Resources& resources_;
    SdlPictures pictures_;
    SdlText text_;
    float pixelScale_ = 1;
    float geometryBias_ = 0;  // added to every geometry vertex
    // The 9:16 play area in output pixels and the world-to-screen scale.
    float vx_ = 0, vy_ = 0, vw_ = 0, vh_ = 0, ppu_ = 1;
    Vec2 cameraPos_{};
    // The paper: made once per size (makePaper), written into the frame or into its texture
    // (paper_, made for drawing into a base layer or with an accelerated renderer).
    struct PaperDot {
        int x, y;
        Uint32 argb;
    };
    void makePaper(int w, int h);
    void writePaper(void* pixels, int pitch, int x0, int y0, int clipW, int clipH) const;
    // Whether the paper is worked out for the play area's size (false: it is now, anew).
    bool paperFits();
    void makePaperTexture();
    SDL_Texture* paper_ = nullptr;
    int paperW_ = 0, paperH_ = 0;
    Uint32 paperPlain_ = 0;
    std::vector<PaperDot> paperDots_;
    struct WorldItem {
        int order;
        int sequence;
        const GameObject* go;
        const SpriteRenderer* sprite;
        const LineRenderer* line;
    };
    std::vector<WorldItem> worldItems_;
    // What a world sprite looked like on a frame, to tell when it has settled.
    struct SpriteLook {
        const SpriteRenderer* sprite = nullptr;
        std::string path;
        Color color;
        Vec2 centre, size;
        float angle = 0;
        bool flip = false, plain = true;
        int settledFrames = 0;
        bool same(const SpriteLook& o) const {
            return sprite == o.sprite && path == o.path && color == o.color && centre == o.centre &&
                   size == o.size && angle == o.angle && flip == o.flip && plain == o.plain;
        }
    };
    SpriteLook lookOf(const WorldItem& item) const;
    // Draws the letterbox, the paper and the settled world sprites in front of everything
    // else, from the retained base layer when they are as it holds them; returns how many
    // world items that covered.
    size_t drawBase();
    // Whether base_ is (now) a w x h texture.
    bool baseFits(int w, int h);
    // The base layer's texture and the paper's made ahead of the frame that first needs them.
    void prepareBase();
    std::vector<SpriteLook> lastLooks_, baseLooks_;
    // How often each sprite moved again after it joined the base.
    std::unordered_map<const SpriteRenderer*, int> restless_;
    SDL_Texture* base_ = nullptr;
    int baseW_ = 0, baseH_ = 0;
    size_t baseCount_ = 0;
    bool baseStandIns_ = false;  // drawn with pictures still being made: drawn again
    float baseView_[7] = {};
    struct CanvasItem {
        int order;
        int sequence;
        const GameObject* go;
    };
    std::vector<CanvasItem> canvases_;
    std::vector<SDL_Rect> clips_;

    // Popup layers (software frames only): a subtree marked DrawnAsLayer is drawn as a list of
    // items; runs of items that have stayed as they are are drawn once, at the size the root
    // rests at, over transparent black into `layerCanvas_` (the frame's own pixels swapped for
    // it, so every drawing path is the one the frame uses), cut to what they cover and laid
    // over the frame, scaled while the root's scale animates. An item that changes is drawn
    // directly in its place until it has held for a few frames.
    struct LayerItem {
        const GameObject* go;
        const Component* c;
        Look look;
        bool live;  // never layered
    };
    struct ItemKey {
        const Component* c = nullptr;
        std::string a, b;  // picture or string; font
        Color color;
        Vec2 centre, size;  // at rest, output pixels
        float angle = 0;
        int px = 0, flags = 0;
        bool same(const ItemKey& o) const;
    };
    struct LayerPicture {
        std::string sprite;
        int w = 0, h = 0;
    };
    struct Layer {
        std::vector<ItemKey> keys;
        std::vector<LayerPicture> pictures;  // the rasters it was drawn from
        SDL_Surface* pixels = nullptr;       // what the run covers, colours times alpha
        SDL_Rect box{};                      // where that lies in the frame at rest
        bool exact = false;                  // drawn from pictures and strings of their own size
        bool atRest = false;                 // drawn with the root at rest
        bool whole = false;                  // nothing left out (a picture not made yet)
        int remade = 0;
        uint64_t made = 0, used = 0;
    };
    struct LayerRoot {
        std::vector<ItemKey> last;
        std::vector<int> held;  // frames each item has stayed as it is
        std::vector<Layer> layers;
        struct RunSeen {
            size_t first, count;
            int held;
        };
        std::vector<RunSeen> runs;  // last frame's
        uint64_t seen = 0;
        bool opening = true;  // its runs layered without waiting for them to hold
        int openFrames = 0;
        int waitFrames = 0;  // frames its runs have waited for their pictures
    };
    bool collectLayerItems(const GameObject& go, Look look);
    // A look as it is with the layer's root at rest (its scale 1).
    Look atRest(const Look& look) const;
    ItemKey keyOf(const LayerItem& item);
    void drawLayerItem(const LayerItem& item, const Look& look);
    bool drawLayered(const GameObject& go, const Look& look);
    enum class Made { Done, Later, Failed };
    // Draws the run into the canvas and cuts it out into `layer`. With `sliced`, a run that
    // does not fit in the frame's time is drawn over up to three frames (Later until then);
    // one sliced run at a time, the others wait for it.
    Made makeLayer(Layer& layer, size_t first, size_t count, const GameObject* root, bool sliced);
    // A run part drawn into the canvas, finished on a later frame.
    struct Slice {
        const GameObject* root = nullptr;
        size_t first = 0, next = 0;
        std::vector<ItemKey> keys;
        std::vector<LayerPicture> pictures;
        SDL_Rect noted{};
        int inexact = 0, missing = 0;  // counted while its parts were drawn
        size_t standIns = 0;
        bool atRest = true;
        uint64_t frame = 0;  // the last one it was drawn in
    };
    std::optional<Slice> slice_;
    // Clears what a slice left in the canvas.
    void dropSlice();
    // Whether the frame's drawing so far leaves the time to make a layer.
    bool frameHasTime() const;
    static double workMs();
    double renderWorkStart_ = 0;
    // A layer costs about as much as drawing its parts: made past this, a frame would go over
    // its budget.
    double layerLeftMs_ = 1.2;
    // Whether a run's pictures are made at their rest size; those that are not are asked for.
    bool picturesReady(size_t first, size_t count);
    void dropLayers(LayerRoot& root);
    std::vector<LayerItem> layerItems_;
    std::vector<ItemKey> layerKeys_;
    std::unordered_map<const GameObject*, LayerRoot> layerRoots_;
    SDL_Surface* layerCanvas_ = nullptr;
    float layerScale_ = 1;
    Vec2 layerPivot_{};
    // While a layer is drawn: where its parts may have put pixels, so only that is scanned,
    // cut and cleared again.
    void noteDrawn(Vec2 centre, Vec2 size, float angle, Vec2 pivot);
    bool noting_ = false;
    std::vector<LayerPicture> layerPictures_;
    SDL_Rect noted_{};
    // Layer pixels let go, kept for the next layer (a new 1 to 2 MB surface costs its pages).
    std::vector<SDL_Surface*> spareLayers_;
    SDL_Surface* layerSurface(int w, int h);
    void spareLayer(SDL_Surface* s);
    void releaseLayerSurfaces();
    // scratch_ made to hold a w x h scaled copy, and at least the frame with room for popups'
    // overshoot: the one size a scaled picture and a scaling popup's layer both fit in.
    void makeScratch(int w, int h);
    // The canvas and one frame-sized spare made (their pages touched) in a frame with time to
    // spare while a popup drawn as layers is hidden: made in the frame that opens it, they cost
    // it a millisecond or two.
    void prepareLayerSurfaces();
    bool layeredHidden_ = false;  // a hidden screen holds a subtree drawn as layers
    // While a layered popup scales and parts of it are drawn directly: its pictures and strings
    // are drawn scaled from those made at its rest size (kept ready while it was hidden), not
    // made again at every size it passes through.
    bool fromRest_ = false;
    static constexpr uint64_t kLayerSurfacesKept = 100;  // frames with no popup layered
    uint64_t lastLayered_ = 0;
    int inexact_ = 0;  // pictures and strings drawn from another size, or not drawn
    int missing_ = 0;  // of those, not drawn at all
    // Strings of hidden screens not rendered yet, rendered in the time a frame leaves.
    struct PendingText {
        std::string font, text;
        int px = 0, boxW = 0;
        SdlText::Align align = SdlText::Align::Center;
        SDL_Color colour{};
        bool wrapped = false;
    };
    std::vector<PendingText> pendingTexts_;
    void notePending(PendingText t);
    int hiddenSeen_ = 0;  // hidden screens met so far in this frame
    Uint64 renderStart_ = 0;
    // A long world stroke kept in two layers the size of the frame: `front` holds its first
    // frontN points, coloured as a stroke of that length; `back` is redrawn from scratch a
    // slice a frame at the length it had when it started, and replaces front when done. A
    // frame costs the layer copy, one slice and the points front does not hold yet, however
    // long the stroke; its colours lag the growing stroke by under 1 % of its length (a
    // slice of 256 points: at a point a frame, back is redrawn every n / 256 frames).
    struct StrokeLayer {
        SDL_Texture* front = nullptr;
        SDL_Texture* back = nullptr;
        int w = 0, h = 0;
        int frontN = 0, backN = 0, backDone = 0;
        std::vector<Vec3> positions;  // as drawn so far
        std::vector<Vec2> screen;     // the same, in output pixels
        float minX = 0, minY = 0, maxX = 0, maxY = 0;
        float width = 0;
        bool roundCaps = true;
        float outlineWidth = 0;
        Color outlineColor;
        Gradient gradient;
        float view[7] = {};
        uint64_t lastFrame = 0;
    };
    std::unordered_map<const LineRenderer*, StrokeLayer> strokeLayers_;
    uint64_t frame_ = 0;
    StartCache* startCache_ = nullptr;
    std::vector<std::string> shownScenes_;  // the scenes the last frame drew
    render::LineMesh mesh_;
    std::vector<Vec2> linePoints_;
    std::vector<render::Rgba8> lineColours_;
    std::vector<render::Rgba8> rimColours_;
    FrameStats stats_;
};

}  // namespace platform::sdl
