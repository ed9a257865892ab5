// The gallery drawn offscreen must match the checked-in pictures, so a rendering regression
// fails. QUILLORA_UPDATE_REFERENCE=1 writes the pictures again (look at them before committing).
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "ReferencePicture.h"
#include "RenderHarness.h"
#include "platform/gallery/Gallery.h"

namespace {

const std::filesystem::path kReferenceDir = QUILLORA_RENDER_REFERENCE_DIR;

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
    render_test::expectMatchesReference(*h.frontEnd, reference, shot.name);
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

namespace {

// A HiDPI window: pointer and layout in points, drawing in output pixels. At two pixels per
// point the picture is the one-point picture at twice the size, letterbox bars included.
TEST(HiDpi, TwoPixelsPerPointDrawTheSamePictureTwiceAsLarge) {
    for (auto [w, h] : {std::pair{540, 960}, {800, 500}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        render_test::Harness one(w, h), two(2 * w, 2 * h);
        two.device->screen = {static_cast<float>(w), static_cast<float>(h)};
        two.input.windowSize = two.device->screen;
        two.renderer->setPixelScale(2);
        for (auto* harness : {&one, &two}) {
            platform::gallery::RegisterGallery(*harness->world);
            harness->world->LoadSceneNow(platform::gallery::kSceneName);
            harness->frames(3);
        }
        SDL_Surface* a = one.frontEnd->readFrame();
        SDL_Surface* b = two.frontEnd->readFrame();
        ASSERT_TRUE(a && b);
        // Mean colour of each 8 x 8 point block: edges and glyphs are finer at two pixels
        // per point (text most of all), but a picture placed, scaled or clipped wrongly
        // changes most blocks.
        auto mean = [](SDL_Surface* s, int scale, int bx, int by, int c) {
            int sum = 0, n = 0;
            for (int y = by * 8 * scale; y < (by + 1) * 8 * scale; ++y)
                for (int x = bx * 8 * scale; x < (bx + 1) * 8 * scale; ++x, ++n)
                    sum += static_cast<Uint8*>(s->pixels)[y * s->pitch + x * 4 + c];
            return sum / n;
        };
        int compared = 0, off = 0;
        for (int by = 0; by < h / 8; ++by)
            for (int bx = 0; bx < w / 8; ++bx) {
                int diff = 0;
                for (int c = 0; c < 3; ++c)
                    diff = std::max(diff, std::abs(mean(a, 1, bx, by, c) - mean(b, 2, bx, by, c)));
                ++compared;
                off += diff > 24;
            }
        SDL_FreeSurface(a);
        SDL_FreeSurface(b);
        EXPECT_LT(off, compared / 20) << off << " of " << compared << " blocks differ";
    }
}

}  // namespace
