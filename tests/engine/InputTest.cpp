// Pointer input frame by frame, the camera's screen <-> world mapping with letterboxing, the
// user interface's selection and clicks, and pointer hooks on colliders.
#include "EngineFixture.h"
#include "platform/physics/Collider2D.h"
#include "platform/ui/HorizontalLayout.h"
#include "platform/ui/UI.h"

namespace enginetest {
namespace {

struct PointerState {
    // down and up mark the frame of the change, held the state in between. A press and release
    // within one frame set all three.
    bool down, held, up;
    Vec2 position;
    // Compares positions exactly, which works because the tests script whole pixel values and read
    // them back unchanged.
    bool operator==(const PointerState&) const = default;
};

// GoogleTest prints a failed comparison through this operator; without it the output would be raw
// bytes.
std::ostream& operator<<(std::ostream& os, const PointerState& s) {
    return os << "down " << s.down << " held " << s.held << " up " << s.up << " at " << s.position.x
              << "," << s.position.y;
}

class Pointer : public EngineFixture {
  protected:
    PointerState state() const {
        const Input& in = world->input();
        return {in.GetMouseButtonDown(), in.GetMouseButton(), in.GetMouseButtonUp(),
                in.mousePosition()};
    }
};

TEST_F(Pointer, PressHeldReleaseFrameByFrame) {
    // Each call in the chain scripts one frame: press, move, release, idle.
    input.press({10, 20}).move({30, 40}).release({50, 60}).idle();
    // Press and release within one frame.
    input.press({70, 80}).current().pointer.push_back({InputFrame::Pointer::Kind::Up, {71, 81}});
    input.idle();
    // One row per frame. The position stays where the pointer was last seen, so the idle row after
    // the release at 50,60 repeats it; the fifth row shows the later of its two events, 71,81.
    const PointerState want[] = {
        {true, true, false, {10, 20}},  {false, true, false, {30, 40}},
        {false, false, true, {50, 60}}, {false, false, false, {50, 60}},
        {true, true, true, {71, 81}},   {false, false, false, {71, 81}},
    };
    for (size_t i = 0; i < std::size(want); ++i) {
        step();
        EXPECT_EQ(state(), want[i]) << "frame " << i + 1;
    }
}

TEST_F(Pointer, BackKeyLastsOneFrame) {
    input.back().idle();
    step();
    EXPECT_TRUE(world->input().backKeyDown());
    step();
    EXPECT_FALSE(world->input().backKeyDown());
}

TEST_F(Pointer, CameraMapsTheDesignAreaLetterboxedInAnyWindow) {
    struct Case {
        Vec2 screen;
        Vec2 viewportTopLeft;  // where the 9:16 area starts, in window pixels
        float viewportHeight;
    };
    // The 9:16 area is centred in the window. At 1920 x 1080 it is 1080 * 9 / 16 = 607.5 wide,
    // leaving (1920 - 607.5) / 2 = 656.25 on each side. At 1080 x 2400 it is 1080 * 16 / 9 = 1920
    // high, leaving 240 above and below.
    const Case cases[] = {
        {{540, 960}, {0, 0}, 960},
        {{1920, 1080}, {656.25f, 0}, 1080},  // wide: bars left and right
        {{1080, 2400}, {0, 240}, 1920},      // tall phone: bars above and below
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
        device.screen = c.screen;
        // A frame has to pass before the camera is asked about the new window size.
        step();
        const Camera& cam = world->camera();
        float ppu = c.viewportHeight / 10;  // ten world units from bottom to top
        Vec2 topLeft = c.viewportTopLeft;
        Vec3 tl = cam.ScreenToWorldPoint(topLeft);
        // Half the width of the visible area: 5 * 9 / 16 = 2.8125 units left of the centre.
        EXPECT_NEAR(tl.x, -5 * Camera::kDesignAspect, 1e-4f);
        EXPECT_NEAR(tl.y, 5, 1e-4f);
        Vec3 centre = cam.ScreenToWorldPoint(c.screen * 0.5f);
        EXPECT_NEAR(centre.x, 0, 1e-4f);
        EXPECT_NEAR(centre.y, 0, 1e-4f);
        EXPECT_NEAR(cam.pixelsPerUnit(), ppu, 1e-3f);
        // The last point lies outside the visible area, so the mapping must not clamp to it.
        for (Vec2 p : {Vec2{2.5f, -4}, Vec2{-1.25f, 3.5f}, Vec2{7, 9}}) {
            Vec2 s = cam.WorldToScreenPoint(p);
            Vec3 back = cam.ScreenToWorldPoint(s);
            EXPECT_NEAR(back.x, p.x, 1e-4f);
            EXPECT_NEAR(back.y, p.y, 1e-4f);
        }
    }
}

class Ui : public EngineFixture {
  protected:
    Ui() {
        GameObject* canvas = make("Canvas");
        canvas->layer = GameObject::kUILayer;
        canvas->setLocalScale({1 / kCanvasPixelsPerUnit, 1 / kCanvasPixelsPerUnit, 1});
        canvas->AddComponent<Canvas>();
        play = make("Play", canvas);
        play->layer = GameObject::kUILayer;
        play->AddComponent<Image>()->size = {200, 100};
        button = play->AddComponent<Button>();
        button->onClick = [this] { ++clicks; };
        GameObject* banner = make("Banner", canvas);
        banner->layer = GameObject::kUILayer;
        // 400 canvas pixels up are 200 window pixels, and window y grows downwards: 480 - 200 =
        // 280, the y of bannerCentre.
        banner->setLocalPosition({0, 400});
        banner->AddComponent<Image>()->size = {600, 100};
        step();
    }
    // 540 x 960 window: 96 pixels per world unit, 0.5 window pixels per canvas pixel.
    Vec2 playCentre{270, 480}, bannerCentre{270, 280}, empty{270, 800};
    GameObject* play;
    Button* button;
    int clicks = 0;
};

TEST_F(Ui, PressSelectsTheButtonAndReleaseOverItClicksOnce) {
    input.press(playCentre);
    step();
    GameObject* selected = world->eventSystem().currentSelectedGameObject();
    EXPECT_EQ(selected, play);
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->layer, 5);
    EXPECT_TRUE(button->isPressed());
    // Play covers 100 x 50 window pixels, so 10,5 from its centre is still over the button and the
    // release counts.
    input.move(playCentre + Vec2{10, 5}).release(playCentre + Vec2{10, 5}).idle(3);
    // Five frames for the move, the release and three idle ones, so a click that repeated would be
    // counted.
    step(5);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->isPressed());
}

TEST_F(Ui, PressElsewhereDeselectsAndReleaseOffTheButtonDoesNotClick) {
    // The button reaches 25 pixels below its centre, so 200 is well off it. Dragging away cancels
    // the click but keeps the selection.
    input.press(playCentre).release(playCentre + Vec2{0, 200});  // dragged off
    step(2);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(world->eventSystem().currentSelectedGameObject(), play);
    // The banner is an Image without a Button, the other spot is bare; a press on either clears
    // the selection.
    for (Vec2 elsewhere : {bannerCentre, empty}) {
        // Selected again for each pass, as the press of the pass before has cleared it.
        world->eventSystem().SetSelectedGameObject(play);
        input.press(elsewhere).release(elsewhere);
        step(2);
        EXPECT_EQ(world->eventSystem().currentSelectedGameObject(), nullptr);
    }
    EXPECT_TRUE(world->eventSystem().pointerOverUI() == false);
    button->interactable = false;
    input.press(playCentre).release(playCentre);
    step(2);
    EXPECT_EQ(clicks, 0);
}

TEST_F(Ui, APressTheInterfaceTakesDoesNotReachACollider) {
    GameObject* under = make("Under");
    // Sits at the world origin, behind Play, so a press at playCentre would hit both.
    under->AddComponent<CircleCollider2D>()->setRadius(0.3f);
    under->AddComponent<Probe>();
    step();
    journal().clear();
    input.press(playCentre).move(playCentre + Vec2{5, 0}).release(playCentre).idle();
    step(4);
    // rfind with position 0 returns 0 exactly when the line begins with "Mouse", so this demands
    // that no pointer hook arrived.
    for (const auto& l : journalOf("Under")) EXPECT_NE(l.rfind("Mouse", 0), 0u) << l;
    EXPECT_EQ(clicks, 1);
}

TEST_F(Ui, ARowOfControlsStaysCentredWhenOneIsHidden) {
    GameObject* row = make("Row");
    row->AddComponent<HorizontalLayout>()->spacing = 300;
    std::vector<GameObject*> buttons;
    for (const char* name : {"A", "B", "C"}) buttons.push_back(make(name, row));
    step();
    // Three controls 300 apart lie at -300, 0 and 300. With A hidden two remain and move to -150
    // and 150; a hidden control keeps no slot.
    EXPECT_FLOAT_EQ(buttons[0]->localPosition().x, -300);
    EXPECT_FLOAT_EQ(buttons[2]->localPosition().x, 300);
    buttons[0]->SetActive(false);
    step();
    EXPECT_FLOAT_EQ(buttons[1]->localPosition().x, -150);
    EXPECT_FLOAT_EQ(buttons[2]->localPosition().x, 150);
}

TEST_F(Pointer, PointerDownOnAColliderAndDragsAfterIt) {
    GameObject* dot = make("Dot");
    dot->setLocalPosition({1, 1});
    dot->AddComponent<CircleCollider2D>()->setRadius(0.3f);
    dot->AddComponent<Probe>();
    step();
    journal().clear();
    Vec2 on = screenOf({1, 1}), off = screenOf({-2, -2});
    // The drag belongs to the collider that was pressed and goes on while the pointer is away from
    // it: two moves, two drags.
    input.press(on).move(off).move(on).release(on).idle();
    // This gesture begins beside the collider, so moving onto it brings neither a MouseDown nor a
    // drag.
    input.press(off).move(on).release(on);
    step(8);
    std::vector<std::string> pointer;
    for (const auto& l : journalOf("Dot"))
        if (l.rfind("Mouse", 0) == 0) pointer.push_back(l);
    EXPECT_EQ(pointer, (std::vector<std::string>{"MouseDown", "MouseDrag", "MouseDrag"}));
}

}  // namespace
}  // namespace enginetest
