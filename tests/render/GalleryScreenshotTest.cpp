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
