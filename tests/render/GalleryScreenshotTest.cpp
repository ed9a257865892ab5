// The gallery drawn offscreen must match the checked-in pictures, so a rendering regression
// fails. QUILLORA_UPDATE_REFERENCE=1 writes the pictures again (look at them before committing).
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "RenderHarness.h"
#include "platform/gallery/Gallery.h"

namespace {

const std::filesystem::path kReferenceDir = QUILLORA_RENDER_REFERENCE_DIR;

struct Diff {
    long differing = 0;
    long total = 0;
    int worst = 0;
};

Diff compare(SDL_Surface* a, SDL_Surface* b, int tolerance) {
    Diff d;
    d.total = static_cast<long>(a->w) * a->h;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x) {
            auto* pa = static_cast<Uint8*>(a->pixels) + y * a->pitch + x * 4;
            auto* pb = static_cast<Uint8*>(b->pixels) + y * b->pitch + x * 4;
            int worst = 0;
            for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(pa[k] - pb[k]));
            d.worst = std::max(d.worst, worst);
            if (worst > tolerance) ++d.differing;
        }
    return d;
}

struct Shot {
    const char* name;
    int width, height, frames;
};

class GalleryScreenshot : public testing::TestWithParam<Shot> {};

TEST_P(GalleryScreenshot, MatchesReference) {
    const Shot shot = GetParam();
    const auto reference = kReferenceDir / (std::string(shot.name) + ".png");
    render_test::Harness h(shot.width, shot.height);
    platform::gallery::RegisterGallery(*h.world);
    h.world->LoadSceneNow(platform::gallery::kSceneName);
    h.frames(shot.frames);
    std::string error;
    if (const char* update = std::getenv("QUILLORA_UPDATE_REFERENCE"); update && *update == '1') {
        std::filesystem::create_directories(kReferenceDir);
        ASSERT_TRUE(h.frontEnd->saveScreenshot(reference, error)) << error;
        GTEST_SKIP() << "wrote " << reference;
    }
    SDL_Surface* raw = IMG_Load(reference.string().c_str());
    ASSERT_NE(raw, nullptr) << "no reference picture " << reference
                            << " (run with QUILLORA_UPDATE_REFERENCE=1)";
    SDL_Surface* expected = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    SDL_Surface* actual = h.frontEnd->readFrame();
    ASSERT_EQ(actual->w, expected->w);
    ASSERT_EQ(actual->h, expected->h);
    // Small differences in anti-aliasing are allowed; a moved, missing or recoloured element
    // changes far more pixels than this.
    Diff d = compare(actual, expected, 24);
    const auto failed =
        std::filesystem::temp_directory_path() / (std::string(shot.name) + "-actual.png");
    if (d.differing * 1000 > d.total * 2) {
        h.frontEnd->saveScreenshot(failed, error);
        ADD_FAILURE() << d.differing << " of " << d.total << " pixels differ (worst " << d.worst
                      << "); this frame is in " << failed;
    }
    SDL_FreeSurface(actual);
    SDL_FreeSurface(expected);
}

INSTANTIATE_TEST_SUITE_P(Gallery, GalleryScreenshot,
                         testing::Values(Shot{"gallery-540x960", 540, 960, 30},
                                         Shot{"gallery-wide-800x500", 800, 500, 30}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

}  // namespace
