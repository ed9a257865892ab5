// SDL events as the game sees them: pushed with SDL_PushEvent under the dummy video driver and
// read through the world's input, frame by frame.
#include <gtest/gtest.h>

#include <vector>

#include "RenderHarness.h"
#include "platform/ui/UI.h"

namespace {

SDL_Event finger(Uint32 type, float x, float y, SDL_FingerID id = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
SDL_Event mouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event mouseMove(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}
SDL_Event key(SDL_Keycode k) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    return e;
}

struct Reading {
    bool pressed, held, released;
};

class InputTest : public testing::Test {
  protected:
    render_test::Harness h;
    // Pushes the events, runs one frame and returns what the game reads in it.
    Reading frame(std::vector<SDL_Event> events) {
        for (auto& e : events) SDL_PushEvent(&e);
        h.frame();
        auto& in = h.world->input();
        return {in.GetMouseButtonDown(), in.GetMouseButton(), in.GetMouseButtonUp()};
    }
};

void expectReading(Reading got, Reading want, int frame) {
    EXPECT_EQ(got.pressed, want.pressed) << "pressed in frame " << frame;
    EXPECT_EQ(got.held, want.held) << "held in frame " << frame;
    EXPECT_EQ(got.released, want.released) << "released in frame " << frame;
}

TEST_F(InputTest, TouchSequenceIsPressedHeldReleasedInItsFrames) {
    // SDL also sends a mouse copy of each touch: it must not count twice.
    const std::vector<std::pair<std::vector<SDL_Event>, Reading>> script = {
        {{finger(SDL_FINGERDOWN, 0.5f, 0.5f),
          mouseButton(SDL_MOUSEBUTTONDOWN, 270, 480, SDL_TOUCH_MOUSEID)},
         {true, true, false}},
        {{}, {false, true, false}},
        {{finger(SDL_FINGERMOTION, 0.6f, 0.4f), finger(SDL_FINGERDOWN, 0.1f, 0.1f, 2)},
         {false, true, false}},
        {{finger(SDL_FINGERUP, 0.1f, 0.1f, 2)}, {false, true, false}},  // not the pointer's finger
        {{finger(SDL_FINGERUP, 0.6f, 0.4f),
          mouseButton(SDL_MOUSEBUTTONUP, 324, 384, SDL_TOUCH_MOUSEID)},
         {false, false, true}},
        {{}, {false, false, false}},
    };
    for (size_t i = 0; i < script.size(); ++i) {
        expectReading(frame(script[i].first), script[i].second, static_cast<int>(i));
        if (i == 2) {
            auto p = h.world->input().mousePosition();
            EXPECT_FLOAT_EQ(p.x, 0.6f * 540);
            EXPECT_FLOAT_EQ(p.y, 0.4f * 960);
        }
    }
}

TEST_F(InputTest, MouseDragOverAButtonStaysWithTheButton) {
    auto& w = *h.world;
    // The game's stroke ignores the pointer while the selected control is on the UI layer, so
    // the selection must hold the button from the press through the whole drag.
    platform::GameObject* canvas = w.CreateGameObject("Canvas");
    canvas->AddComponent<platform::Canvas>();
    canvas->setLocalScale({1 / 192.f, 1 / 192.f, 1});
    platform::GameObject* go = w.CreateGameObject("Button", canvas);
    go->layer = platform::GameObject::kUILayer;
    go->AddComponent<platform::Image>()->size = {400, 400};
    int clicks = 0;
    go->AddComponent<platform::Button>()->onClick = [&] { ++clicks; };

    frame({mouseButton(SDL_MOUSEBUTTONDOWN, 270, 480)});
    EXPECT_TRUE(w.eventSystem().pointerOverUI());
    for (int i = 1; i <= 5; ++i) {
        frame({mouseMove(270 + 2 * i, 480 - i)});
        auto* sel = w.eventSystem().currentSelectedGameObject();
        ASSERT_EQ(sel, go) << "frame " << i;
        EXPECT_EQ(sel->layer, platform::GameObject::kUILayer);
        EXPECT_TRUE(w.eventSystem().pressedObject() == go);
        EXPECT_NEAR(h.pixel(270, 480).r, 255 * 0.9, 2) << "the pressed look is not drawn";
    }
    EXPECT_EQ(clicks, 0) << "clicked before the release";
    frame({mouseButton(SDL_MOUSEBUTTONUP, 280, 475)});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(h.pixel(270, 480).r, 255);
}

TEST_F(InputTest, KeysAndWindowEvents) {
    frame({key(SDLK_ESCAPE)});
    EXPECT_TRUE(h.world->input().backKeyDown());
    frame({});
    EXPECT_FALSE(h.world->input().backKeyDown());
    frame({key(SDLK_AC_BACK)});
    EXPECT_TRUE(h.world->input().backKeyDown());
    frame({key(SDLK_p)});
    EXPECT_TRUE(h.world->input().debugKeyDown());
    EXPECT_FALSE(h.device->quitRequested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    frame({quit});
    EXPECT_TRUE(h.device->quitRequested());
}

TEST_F(InputTest, OtherMouseButtonsAndHoverDoNotMoveThePointer) {
    SDL_Event right = mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10);
    right.button.button = SDL_BUTTON_RIGHT;
    expectReading(frame({right, mouseMove(20, 20)}), {false, false, false}, 0);
    expectReading(frame({mouseButton(SDL_MOUSEBUTTONDOWN, 100, 200)}), {true, true, false}, 1);
    // A finger while the mouse holds the pointer is ignored, and so is its lift.
    expectReading(frame({finger(SDL_FINGERDOWN, 0.9f, 0.9f), finger(SDL_FINGERUP, 0.9f, 0.9f)}),
                  {false, true, false}, 2);
    EXPECT_FLOAT_EQ(h.world->input().mousePosition().x, 100);
}

}  // namespace
