/*
 * Builds a world from one level template, dresses it as the player sees it after a hint and
 * renders a single frame to a file. The world is never ticked, so what shows is the state set by
 * hand in RunPreview: pictures hidden, waypoints enabled, and a line laid through them in the
 * order the solver found. Exceptions from loading are turned into the error text and exit status
 * 1.
 */
#include "LevelPreview.h"

#include <memory>

#include "entry/GameComponents.h"
#include "level/LevelManager.h"
#include "level/LevelSolver.h"
#include "platform/Audio.h"
#include "platform/Device.h"
#include "platform/Resources.h"
#include "platform/StoredSettings.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "platform/render/Renderers.h"
#include "platform/sdl/SdlFrontEnd.h"
#include "platform/sdl/SdlRenderer.h"

namespace levels {

using platform::GameObject;

namespace {

// Used for both the device's screen and the rendered picture; the two must agree for the level to
// fill the image as it fills a screen.
constexpr int kWidth = 540, kHeight = 960;

// The services are declared before the world that holds their addresses, so they are built before
// it and outlive it. The world is a pointer because it is created in the constructor's body, after
// the screen size is set.
struct PreviewWorld {
    explicit PreviewWorld(const std::filesystem::path& root) : resources(root) {
        device.screen = {kWidth, kHeight};
        world = std::make_unique<platform::World>(
            platform::WorldServices{&clock, &device, &settings, &resources, &audio, nullptr});
    }
    platform::ManualClock clock;
    platform::BasicDevice device;
    platform::MemorySettings settings;
    platform::Resources resources;
    platform::NullAudio audio;
    std::unique_ptr<platform::World> world;
};

// The first pen's gradient, so the stroke looks like a fresh install's.
platform::Gradient firstPen(platform::Resources& res) {
    // A missing entry makes at() throw, which RunPreview catches. Colours that do not parse are
    // skipped, and if none is left the gradient gets two keys of the default colour, at 0 and 1.
    // Transparency keys are not read.
    platform::Gradient g;
    auto doc = res.LoadJson("pens/pens.json");
    const auto& color = doc.at("pens").at(0).at("color");
    g.colorKeys.clear();
    for (const auto& k : color.at("colors")) {
        platform::Color c;
        if (platform::parseColor(k.at(1).get<std::string>(), c))
            g.colorKeys.emplace_back(k.at(0).get<float>(), c);
    }
    if (g.colorKeys.empty()) g.colorKeys = {{0, platform::Color{}}, {1, platform::Color{}}};
    return g;
}

}  // namespace

int RunPreview(const std::filesystem::path& contentRoot, const std::string& levelPath,
               const std::filesystem::path& out, std::string& error) {
    // Must come before the level is instantiated, since its template refers to game components
    // such as LevelManager.
    game::RegisterComponents();
    PreviewWorld pw(contentRoot);
    platform::World& world = *pw.world;
    GameObject* root = nullptr;
    try {
        root = world.Instantiate(*pw.resources.LoadPrefab(levelPath));
    } catch (const std::exception& e) {
        error = e.what();
        return 1;
    }
    auto* lm = root->GetComponentInChildren<LevelManager>(true);
    if (!lm || !lm->hint || !lm->hintInstan) {
        error = levelPath + ": no LevelManager with hint and hintInstan";
        return 1;
    }
    // The look at level start: an animation level shows its animated object at rest.
    if (lm->levelAnimation) {
        if (lm->first) lm->first->SetActive(false);
        if (lm->success) lm->success->SetActive(false);
    }
    if (lm->iconSuccess) lm->iconSuccess->SetActive(false);

    std::vector<platform::Vec2> waypoints;
    try {
        auto point = pw.resources.LoadPrefab("Prefabs/Point");
        // Each child of hint marks one waypoint. A Point is placed there under hintInstan, and its
        // renderer is switched on because the template keeps it hidden.
        for (GameObject* h : lm->hint->children()) {
            waypoints.push_back(h->position().xy());
            GameObject* p = world.Instantiate(*point, h->position(), lm->hintInstan.get());
            if (auto* sr = p->GetComponent<platform::SpriteRenderer>()) sr->setEnabled(true);
        }
        level::SolveOptions options;
        // Only the walls are set here; the radii stay at the solver's defaults, while the
        // validator takes them from the prefabs.
        options.walls = level::PlaceWalls(waypoints, level::TemplateWallSizes(1));
        std::vector<int> order = level::SolveOrder(waypoints, options);
        // Without a winning order the picture is still drawn, only without a stroke.
        if (!order.empty()) {
            GameObject* line = world.Instantiate(*pw.resources.LoadPrefab("Prefabs/Line"));
            auto* lr = line->GetComponent<platform::LineRenderer>();
            lr->colorGradient = firstPen(pw.resources);
            lr->setPositionCount(static_cast<int>(order.size()));
            // The order holds indices into waypoints: an order of 2 0 1 draws from the third
            // waypoint to the first, then to the second.
            for (size_t i = 0; i < order.size(); ++i)
                lr->SetPosition(static_cast<int>(i), waypoints[static_cast<size_t>(order[i])]);
        }
    } catch (const std::exception& e) {
        error = e.what();
        return 1;
    }

    platform::sdl::FrontEndOptions fo;
    fo.headless = true;
    fo.width = kWidth;
    fo.height = kHeight;
    auto fe = platform::sdl::SdlFrontEnd::Create(fo, error);
    if (!fe) return 1;
    platform::sdl::SdlRenderer renderer(fe->renderer(), pw.resources);
    renderer.setPixelScale(fe->pixelScale());
    renderer.render(world, nullptr, 0);
    return fe->saveScreenshot(out, error) ? 0 : 1;
}

}  // namespace levels
