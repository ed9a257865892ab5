// What the first frame drew, kept for the next start: the same pixels without rasterizing or
// rendering anything, never a stale picture, and a damaged pack costs only the time it saved.
#include <gtest/gtest.h>

#include <fstream>

#include "ReferencePicture.h"
#include "RenderHarness.h"
#include "platform/Log.h"
#include "platform/sdl/StartCache.h"
#include "platform/ui/UI.h"

using platform::GameObject;

namespace {

std::string square(const char* fill) {
    return std::string(
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
               "<rect x=\"10\" y=\"10\" width=\"80\" height=\"80\" fill=\"") +
           fill + "\"/></svg>";
}

class StartCacheTest : public testing::Test {
  protected:
    // One folder a test: ctest runs them side by side.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("quillora-start-cache-" +
         std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::path content = dir / "content", cacheDir = dir / "data" / "cache";
    // The pack made with the game, read when the data folder holds none (empty: there is none).
    std::filesystem::path shipped;

    void SetUp() override {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(content / "fonts");
        std::filesystem::copy_file(
            std::filesystem::path(QUILLORA_CONTENT_DIR) / "fonts" / "Quicksand-Bold.ttf",
            content / "fonts" / "Quicksand-Bold.ttf");
        writePicture("#d02020");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    void writePicture(const char* fill) {
        std::ofstream(content / "square.svg", std::ios::trunc) << square(fill);
    }

    // One start: a world picture and a canvas with a picture and a string, drawn for `frames`
    // frames with the pack in the data folder. The first frame drawn, and what it cost.
    struct Start {
        SDL_Surface* first = nullptr;
        size_t rasters = 0, strings = 0;
        int packs = 0;
        ~Start() {
            if (first) SDL_FreeSurface(first);
        }
    };
    void start(Start& out, int frames = 2) {
        platform::sdl::StartCache cache(cacheDir, true, shipped);
        render_test::Harness h(540, 960, content);
        h.renderer->setStartCache(&cache);
        platform::World& w = *h.world;
        GameObject* art = w.CreateGameObject("Art");
        art->setLocalPosition({0, 1.5f, 0});
        auto* sr = art->AddComponent<platform::SpriteRenderer>();
        sr->sprite = "square.svg";
        sr->size = {2, 2};
        GameObject* canvas = w.CreateGameObject("Canvas");
        canvas->AddComponent<platform::Canvas>();
        canvas->setLocalScale({1 / 192.f, 1 / 192.f, 1});
        GameObject* icon = w.CreateGameObject("Icon", canvas);
        icon->setLocalPosition({0, -300, 0});
        auto* img = icon->AddComponent<platform::Image>();
        img->sprite = "square.svg";
        img->size = {240, 240};
        auto* label = w.CreateGameObject("Label", canvas)->AddComponent<platform::Text>();
        label->text = "LEVEL 12";
        label->fontSize = 72;
        label->size = {800, 120};
        h.frame();
        out.first = h.frontEnd->readFrame();
        h.frames(frames - 1);
        cache.flush();
        out.rasters = h.renderer->pictures().vectorRastersMade();
        out.strings = h.renderer->text().stringsRendered();
        out.packs = cache.packsWritten();
    }
};

TEST_F(StartCacheTest, TheNextStartDrawsTheSamePixelsWithoutMakingThem) {
    Start cold, warm, third;
    start(cold);
    EXPECT_GE(cold.rasters, 2u);
    EXPECT_EQ(cold.strings, 1u);
    EXPECT_EQ(cold.packs, 1);
    ASSERT_TRUE(std::filesystem::exists(cacheDir / "start.pack"));

    start(warm);
    EXPECT_EQ(render_test::compare(cold.first, warm.first, 0).differing, 0);
    EXPECT_EQ(warm.rasters, 0u) << "every picture of the first frame came from the pack";
    EXPECT_EQ(warm.strings, 0u);
    EXPECT_EQ(warm.packs, 0) << "a start that drew what the pack holds leaves it as it is";

    start(third);
    EXPECT_EQ(third.rasters, 0u);
    EXPECT_EQ(render_test::compare(cold.first, third.first, 0).differing, 0);
}

TEST_F(StartCacheTest, AnEditedPictureIsDrawnAsItIsNowAndThePackReplaced) {
    Start red, blue, again;
    start(red);
    writePicture("#2040d0");
    start(blue);
    EXPECT_GE(blue.rasters, 2u);
    EXPECT_EQ(blue.strings, 0u) << "the string had not changed";
    EXPECT_EQ(blue.packs, 1);
    // The icon's middle: the new colour, never the kept one.
    auto at = [](SDL_Surface* s, int x, int y) {
        const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
        return SDL_Color{p[0], p[1], p[2], p[3]};
    };
    SDL_Color c = at(blue.first, 270, 480 + 300 / 2);
    EXPECT_LT(c.r, 100);
    EXPECT_GT(c.b, 150);
    start(again);
    EXPECT_EQ(again.rasters, 0u);
    EXPECT_EQ(render_test::compare(blue.first, again.first, 0).differing, 0);
}

// Each way a pack can be spoiled: named in the log, left out, and written again whole.
TEST_F(StartCacheTest, ASpoiledPackIsSaidIgnoredAndWrittenAgain) {
    struct Case {
        const char* name;
        const char* said;
        void (*spoil)(std::string&);
    };
    const Case cases[] = {
        {"cut short", "damaged", [](std::string& b) { b.resize(b.size() - 1000); }},
        {"a pixel changed", "damaged", [](std::string& b) { b[b.size() / 2] ^= 0x40; }},
        {"not a pack", "not a pack", [](std::string& b) { b[0] = 'X'; }},
        {"empty", "not a pack", [](std::string& b) { b.clear(); }},
    };
    Start first;
    start(first);
    const auto pack = cacheDir / "start.pack";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes;
        {
            std::ifstream in(pack, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        c.spoil(bytes);
        std::ofstream(pack, std::ios::binary | std::ios::trunc) << bytes;
        platform::LogCapture log;
        Start spoiled, mended;
        start(spoiled);
        int said = 0;
        for (const auto& line : log.lines())
            said += line.find("Start cache ignored") != std::string::npos &&
                    line.find(c.said) != std::string::npos;
        EXPECT_EQ(said, 1);
        EXPECT_EQ(render_test::compare(first.first, spoiled.first, 0).differing, 0);
        EXPECT_EQ(spoiled.packs, 1);
        start(mended);
        EXPECT_EQ(mended.rasters, 0u);
        EXPECT_EQ(mended.strings, 0u);
    }
}

// A new data folder starts from the pack made with the game, and never writes it; the folder's
// own pack, once there, comes first; one of the folder's that cannot be used does not stay.
TEST_F(StartCacheTest, ANewDataFolderStartsFromThePackMadeWithTheGame) {
    Start made;
    start(made);
    shipped = dir / "game" / "start.pack";
    std::filesystem::create_directories(shipped.parent_path());
    std::filesystem::rename(cacheDir / "start.pack", shipped);
    const auto shippedTime = std::filesystem::last_write_time(shipped);

    Start fresh;
    start(fresh);
    EXPECT_EQ(fresh.rasters, 0u) << "the first start's pictures came from the shipped pack";
    EXPECT_EQ(fresh.strings, 0u);
    EXPECT_EQ(fresh.packs, 0) << "what the shipped pack holds is not written again";
    EXPECT_EQ(render_test::compare(made.first, fresh.first, 0).differing, 0);
    EXPECT_FALSE(std::filesystem::exists(cacheDir / "start.pack"));

    // Once this folder's first frame differs from the shipped pack, it keeps a pack of its own.
    writePicture("#2040d0");
    Start edited, again;
    start(edited);
    EXPECT_EQ(edited.packs, 1);
    ASSERT_TRUE(std::filesystem::exists(cacheDir / "start.pack"));
    start(again);
    EXPECT_EQ(again.rasters, 0u) << "the folder's own pack, not the shipped one, is read first";
    EXPECT_EQ(render_test::compare(edited.first, again.first, 0).differing, 0);
    EXPECT_EQ(std::filesystem::last_write_time(shipped), shippedTime);

    // A damaged pack in the folder: the shipped one stands in, and the damaged one goes.
    writePicture("#d02020");
    std::ofstream(cacheDir / "start.pack", std::ios::binary | std::ios::trunc) << "QSTP torn";
    platform::LogCapture log;
    Start spoiled;
    start(spoiled);
    EXPECT_EQ(spoiled.rasters, 0u);
    EXPECT_EQ(render_test::compare(made.first, spoiled.first, 0).differing, 0);
    EXPECT_FALSE(std::filesystem::exists(cacheDir / "start.pack"));
    bool said = false;
    for (const auto& line : log.lines())
        said |= line.find("Start cache ignored") != std::string::npos;
    EXPECT_TRUE(said);
}

}  // namespace
