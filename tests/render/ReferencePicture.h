#pragma once
// Compares the last drawn frame with a checked-in reference picture. Small differences in
// anti-aliasing pass; a moved, missing or recoloured element changes far more pixels.
// QUILLORA_UPDATE_REFERENCE=1 writes the reference instead (look at it before committing).
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/sdl/SdlFrontEnd.h"

namespace render_test {

struct Diff {
    long differing = 0;
    long total = 0;
    int worst = 0;
};

inline Diff compare(SDL_Surface* a, SDL_Surface* b, int tolerance) {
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

// Checks (or, when updating, writes) `reference`; `name` names the failed frame in the temp
// folder. Allows `permille` of the pixels to differ by more than the tolerance.
inline void expectMatchesReference(platform::sdl::SdlFrontEnd& frontEnd,
                                   const std::filesystem::path& reference, const std::string& name,
                                   int permille = 2) {
    std::string error;
    if (const char* update = std::getenv("QUILLORA_UPDATE_REFERENCE"); update && *update == '1') {
        std::filesystem::create_directories(reference.parent_path());
        ASSERT_TRUE(frontEnd.saveScreenshot(reference, error)) << error;
        GTEST_SKIP() << "wrote " << reference;
    }
    SDL_Surface* raw = IMG_Load(reference.string().c_str());
    ASSERT_NE(raw, nullptr) << "no reference picture " << reference
                            << " (run with QUILLORA_UPDATE_REFERENCE=1)";
    SDL_Surface* expected = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    SDL_Surface* actual = frontEnd.readFrame();
    EXPECT_EQ(actual->w, expected->w);
    EXPECT_EQ(actual->h, expected->h);
    if (actual->w == expected->w && actual->h == expected->h) {
        Diff d = compare(actual, expected, 24);
        if (d.differing * 1000 > d.total * permille) {
            auto failed = std::filesystem::temp_directory_path() / (name + "-actual.png");
            frontEnd.saveScreenshot(failed, error);
            ADD_FAILURE() << d.differing << " of " << d.total << " pixels differ (worst " << d.worst
                          << "); this frame is in " << failed;
        }
    }
    SDL_FreeSurface(actual);
    SDL_FreeSurface(expected);
}

}  // namespace render_test
