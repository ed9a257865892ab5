/*
 * Moves a character across the screen as a small state machine. Run waits, picks a side and sets a
 * running state; Update then moves the character, pauses it once near x = 0, and past 5 units goes
 * idle and starts the next Run. A tap found by RaycastClick switches to Die, and three seconds
 * later Die() schedules another Run. ImposterSpawner starts the first one, after Start has hidden
 * the object.
 */
#include "level/ImposterControl.h"

#include "platform/Log.h"
#include "platform/World.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/WorldColliders.h"

// Narrower screens get a lower path: 1080 x 1920 is 0.5625 and gives -4.2, 1080 x 2160 is 0.5 and
// gives -4.25, 1080 x 2400 is 0.45 and gives -4.34.
float ImposterControl::PathHeight(float screenWidth, float screenHeight) {
    float r = screenWidth / screenHeight;
    if (r > 0.56f) return -4.2f;
    if (r > 0.49f) return -4.25f;
    return -4.34f;
}

void ImposterControl::Awake() {
    ClaimInstance();
    characterAnim = GetComponent<platform::Animator>();
    m_transform = gameObject();
    platform::Vec2 screen = world().device().screenSize();
    posY = PathHeight(screen.x, screen.y);
}

void ImposterControl::Start() {
    // The content shows the character again when it is to appear.
    gameObject()->SetActive(false);
}

void ImposterControl::play(const std::string& name) {
    if (characterAnim) characterAnim->Play(name, 0, 0);
}

void ImposterControl::Update() {
    // The distance is per Update call: 0.05 units at a timeScale of 1, and none at 0.
    float step = speed * world().time().timeScale;
    platform::Vec3 p = gameObject()->position();
    if (state == stateImposter::RunLeft) {
        gameObject()->setPosition({p.x - step, p.y, p.z});
        float x = p.x - step;
        // isHand allows one pause per run. After the pause x is still below 0, and the set flag
        // lets control reach the exit test at -5.
        if (x < 0 && !isHand) {
            isHand = true;
            cacheState = stateImposter::RunLeft;
            state = stateImposter::Hand;
            play(animIdle);
            Invoke("EndHand", 3, [this] { EndHand(); });
        } else if (x < -5) {
            // Leaving the running state keeps this branch from starting another Run on the next
            // frame.
            state = stateImposter::Idle;
            StartCoroutine(Run(world().device().randomRange(10, 15)));
        }
    } else if (state == stateImposter::RunRight) {
        gameObject()->setPosition({p.x + step, p.y, p.z});
        float x = p.x + step;
        if (x > 0 && !isHand) {
            isHand = true;
            cacheState = stateImposter::RunRight;
            state = stateImposter::Hand;
            play(animHand);
            Invoke("EndHand", 3, [this] { EndHand(); });
        } else if (x > 5) {
            state = stateImposter::Idle;
            StartCoroutine(Run(world().device().randomRange(10, 15)));
        }
    }
}

// Resumes the direction saved at the pause; isHand stays set until the next Run.
void ImposterControl::EndHand() {
    state = cacheState;
    play(animRun);
}

platform::Co ImposterControl::Run(int time) {
    // Cleared here so the coming run can pause again.
    isHand = false;
    co_await platform::wait(static_cast<float>(time));
    play(animRun);
    if (world().device().randomRange(0, 2) == 1) {
        state = stateImposter::RunLeft;
        gameObject()->setPosition({4, posY, 0});
        // The negative x scale mirrors the character for the run to the left.
        gameObject()->setLocalScale({-0.6f, 0.6f, 1});
    } else {
        state = stateImposter::RunRight;
        gameObject()->setPosition({-4, posY, 0});
        gameObject()->setLocalScale({0.6f, 0.6f, 1});
    }
}

void ImposterControl::ClickImposter() {
    // A tap during the fall is ignored, so the animation does not restart and no second Die is
    // queued.
    if (state == stateImposter::Die) return;
    play(animDie);
    state = stateImposter::Die;
    Invoke("Die", 3, [this] { Die(); });
}

void ImposterControl::Die() {
    gameObject()->setPosition({4, posY, 0});
    state = stateImposter::Idle;
    StartCoroutine(Run(world().device().randomRange(5, 10)));
}

void RaycastClick::FixedUpdate() {
    auto& w = world();
    if (!w.input().GetMouseButtonDown()) return;
    platform::Vec2 from = w.camera().ScreenToWorldPoint(w.input().mousePosition()).xy();
    // A short ray, 0.1 units straight down from the pointer.
    auto hit = platform::physics::collisionWorld(w).rayCast(from, {from.x, from.y - 0.1f});
    if (!hit) return;
    platform::Collider2D* c = platform::physics::colliderById(w, hit->collider);
    if (!c) return;
    platform::Log::write("Hit " + c->gameObject()->name());
    if (c->gameObject()->tag == "Imposter") {
        platform::Log::write("Click Imposter");
        ImposterControl::Instance()->ClickImposter();
    }
}

void ImposterSpawner::Start() {
    Invoke("Show", delay, [this] {
        // Tested when the delay is over, not at Start, since the target may have gone in between.
        if (!target) return;
        target->gameObject()->SetActive(true);
        target->StartCoroutine(target->Run(0));
    });
}
