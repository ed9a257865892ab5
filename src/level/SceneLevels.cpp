/*
 * Judges a drawn stroke by trigger touches and moves the player between scenes by build index. The
 * trigger handlers look up the active "checker" object and change its count as the stroke touches
 * things. On mouse release the checker compares that count with its total, then either shows the
 * won state and stores the next scene's index, or starts again from zero. The stored index is what
 * the loader opens when it starts.
 */
#include "level/SceneLevels.h"

#include <cmath>

#include "platform/Log.h"
#include "platform/World.h"
#include "platform/physics/Collider2D.h"

namespace {

constexpr const char* kLevelKey = "level";

checker* findChecker(platform::World& w) {
    checker* found = nullptr;
    // The callback cannot end the walk, so the test on found keeps the first match and skips the
    // rest.
    w.forEachObject([&](platform::GameObject& g) {
        if (!found && g.name() == "checker" && g.activeInHierarchy())
            found = g.GetComponent<checker>();
    });
    return found;
}

bool isStroke(platform::Collider2D* other) {
    return other && other->gameObject()->tag == "line";
}

void show(const platform::Ref<platform::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}

}  // namespace

void levelloadder::Start() {
    auto& s = world().settings();
    world().LoadScene(s.GetInt(kLevelKey, 1));
    platform::Log::write(std::to_string(s.GetInt(kLevelKey, 0)));
}

void levelnumber::Start() {
    level = GetComponent<platform::Text>();
    levelnum = world().activeScene().buildIndex;
    if (level) level->text = "LEVEL " + std::to_string(levelnum);
}

void checker::Start() {
    presentcount = 0;
    show(hintbutton, true);
    show(nextlevelbutton, false);
    show(first, true);
    show(second, false);
    show(stars, false);
}

void checker::Update() {
    if (!world().input().GetMouseButtonUp()) return;
    // The match is exact: with totalpoint 3, three touches win, while four touches, or three and a
    // forbidden area (3 - 10 = -7), put the count back to 0.
    if (presentcount == totalpoint) {
        show(first, false);
        show(second, true);
        show(stars, true);
        show(nextlevelbutton, true);
        show(hintbutton, false);
        if (auto* h = GetComponent<hint>()) h->turnoffagain();
        world().settings().SetInt(kLevelKey, world().activeScene().buildIndex + 1);
    } else {
        presentcount = 0;
    }
}

void onlineornot::OnTriggerEnter2D(platform::Collider2D* other) {
    if (!isStroke(other)) return;
    if (checker* c = findChecker(world())) c->counter();
}

void wrongdrawing::OnTriggerEnter2D(platform::Collider2D* other) {
    if (!isStroke(other)) return;
    if (checker* c = findChecker(world())) c->wrongdrawing();
}

void hint::Start() {
    for (auto& p : points)
        if (p) p->setEnabled(false);
}

void hint::hinton() {
    for (auto& p : points)
        if (p) p->setEnabled(true);
    onoroff = true;
}

void hint::turnoffagain() {
    if (!onoroff) return;
    for (auto& p : points)
        if (p) p->setEnabled(false);
}

void NEXTlevel::nextlevel() {
    world().LoadScene(world().activeScene().buildIndex + 1);
}

void NEXTlevel::restart() {
    world().LoadScene(world().activeScene().buildIndex);
}

void Rotate::Start() {
    angle = {0, 0, gameObject()->localRotation()};
    baseScaleX_ = gameObject()->localScale().x;
}

void Rotate::Update() {
    angle.y += 100 * world().time().deltaTime;
    // A 2D transform turns only about z: a turn about the vertical axis shows as the width
    // swinging through cos(angle).
    gameObject()->setLocalRotation(angle.z);
    platform::Vec3 s = gameObject()->localScale();
    constexpr float kDegToRad = 3.14159265358979f / 180;
    // Scales the width kept at Start, not the current one, or the cosines would multiply from
    // frame to frame. After 0.6 s (60 degrees) the width is half; at 180 degrees it is mirrored.
    gameObject()->setLocalScale({baseScaleX_ * std::cos(angle.y * kDegToRad), s.y, s.z});
}
