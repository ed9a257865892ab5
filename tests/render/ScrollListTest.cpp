// The recycling list: a fixed pool of rows reused as it scrolls, each reloaded with its index;
// dragged by the pointer inside its box, flung, stopped at both ends.
#include <gtest/gtest.h>

#include <map>

#include "platform/World.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/UI.h"

using namespace platform;

namespace {

// Drives a ScrollList through a real World with scripted pointer input and a hand-moved clock, and
// checks which row objects it hands out, their index and their place. The fixture builds a canvas
// with one list whose factory makes rows that remember the last index they were given and counts
// how many were made. Tests set the row count first, then scroll directly or queue pointer events
// and run frames, and compare the rows with the offset.
struct CountingRow : Component, ScrollRow {
    int shown = -1;
    int reloads = 0;
    void ReloadRow(ScrollList&, int rowIndex) override {
        shown = rowIndex;
        ++reloads;
    }
};

class ScrollListTest : public testing::Test {
  protected:
    ScrollListTest() {
        device.screen = {540, 960};
        world = std::make_unique<World>(
            WorldServices{&clock, &device, &settings, &resources, &audio, &input});
        GameObject* canvas = world->CreateGameObject("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->setLocalScale({1 / 192.f, 1 / 192.f, 1});
        GameObject* go = world->CreateGameObject("List", canvas);
        list = go->AddComponent<ScrollList>();
        list->viewportSize = {600, 500};  // 300 x 250 screen pixels around (270, 480)
        list->rowHeight = 100;
        // The lambda captures the fixture, so the count in made covers each row object built
        // through it.
        list->rowFactory = [this](GameObject* parent) {
            GameObject* row = world->CreateGameObject("Row", parent);
            row->AddComponent<CountingRow>();
            ++made;
            return row;
        };
    }
    void frame() {
        // Time moves 20 ms before the tick, so fling distances depend on the number of frames and
        // not on real time.
        clock.advance(0.02);
        world->Tick();
    }
    // Every row on screen shows the index its place asks for.
    void expectRowsMatchOffset() {
        // At offset 250 the first row is 2, partly scrolled off. Five rows from there are checked,
        // fewer if the list ends sooner.
        int first = static_cast<int>(list->scrollOffset() / list->rowHeight);
        for (int i = first; i < std::min(list->rowCount(), first + 5); ++i) {
            GameObject* row = list->rowObject(i);
            // A failed ASSERT leaves only this helper; the calling test carries on.
            ASSERT_NE(row, nullptr) << "row " << i << " at offset " << list->scrollOffset();
            EXPECT_TRUE(row->activeSelf());
            EXPECT_EQ(row->GetComponent<CountingRow>()->shown, i);
            // Row centres are measured upwards from the middle of the 500-high viewport, so 250 is
            // its top edge. Row 2 at offset 250 gives 250 - 250 + 250 = 250, centred on that edge.
            float y = 250 - (i + 0.5f) * 100 + list->scrollOffset();
            EXPECT_FLOAT_EQ(row->localPosition().y, y);
        }
    }

    ManualClock clock;
    BasicDevice device;
    MemorySettings settings;
    Resources resources{QUILLORA_CONTENT_DIR};
    NullAudio audio;
    ScriptedInput input;
    // Declared after the services it points to, so it is destroyed before them.
    std::unique_ptr<World> world;
    ScrollList* list = nullptr;
    int made = 0;
};

TEST_F(ScrollListTest, ReusesAFixedPoolOfRowsWhileScrolling) {
    list->SetRowCount(200);
    frame();
    const int pool = list->pooledRowCount();
    // At offset 30 rows 0 to 5 all show in part, which is why five are not enough.
    EXPECT_EQ(pool, 6) << "five rows fit, plus one";
    // The jumps skip far more rows than the pool holds, reach the exact end at 19500, then go back
    // near the top.
    for (float offset : {30.f, 250.f, 1234.f, 9000.f, 19500.f, 40.f}) {
        list->SetScrollOffset(offset);
        expectRowsMatchOffset();
    }
    EXPECT_EQ(made, pool) << "scrolling made new rows instead of reusing them";
    EXPECT_FLOAT_EQ(list->scrollOffset(), 40.f);
    list->SetScrollOffset(1e9f);
    EXPECT_FLOAT_EQ(list->scrollOffset(), 200 * 100 - 500.f);
}

TEST_F(ScrollListTest, FewerRowsThanFitParkTheRest) {
    list->SetRowCount(8);
    list->SetRowCount(2);
    // Two rows fill 200 of 500, so the limit must be held at 0 and not become -300.
    EXPECT_EQ(list->maxScrollOffset(), 0);
    int active = 0;
    for (auto* child : list->gameObject()->children()) active += child->activeSelf();
    EXPECT_EQ(active, 2);
    ASSERT_NE(list->rowObject(1), nullptr);
    EXPECT_EQ(list->rowObject(2), nullptr);
}

TEST_F(ScrollListTest, DragMovesWithThePointerThenFlingsAndStops) {
    list->SetRowCount(100);
    frame();
    // Screen pixels are half canvas pixels here: a 10 px drag upwards scrolls 20.
    input.press({270, 560});
    for (int i = 1; i <= 5; ++i) input.move({270, 560.f - 10 * i});
    input.idle(1);
    for (int i = 0; i < 6; ++i) frame();
    // Five moves of 10 px make 50 px, or 100 canvas pixels.
    EXPECT_NEAR(list->scrollOffset(), 100, 0.01);
    expectRowsMatchOffset();
    input.release({270, 510});
    frame();
    float released = list->scrollOffset();
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_GT(list->scrollOffset(), released + 20) << "no fling after release";
    for (int i = 0; i < 500; ++i) frame();
    EXPECT_EQ(list->velocity(), 0) << "the fling never slowed to a stop";
    expectRowsMatchOffset();

    // A press outside the box does not drag the list.
    float before = list->scrollOffset();
    input.press({20, 20}).move({20, 200}).release({20, 200});
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_FLOAT_EQ(list->scrollOffset(), before);
}

TEST_F(ScrollListTest, FlingStopsAtTheEnd) {
    list->SetRowCount(12);  // 700 pixels of scrolling
    frame();
    input.press({270, 600});
    for (int i = 1; i <= 4; ++i) input.move({270, 600.f - 60 * i});
    input.release({270, 360});
    for (int i = 0; i < 200; ++i) frame();
    // The drag covers 240 px, or 480 of the 700, so the fling has to carry the last 220.
    EXPECT_FLOAT_EQ(list->scrollOffset(), list->maxScrollOffset());
    EXPECT_EQ(list->velocity(), 0);
    expectRowsMatchOffset();
}

}  // namespace
