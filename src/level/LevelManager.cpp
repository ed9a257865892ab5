/*
 * Runs one level from its setup to the win. Start turns the markers under hint into hidden
 * waypoints, measures their bounding box and moves the walls around it. While a stroke is drawn,
 * Point and Wall triggers report to the manager found by Current(), which counts points and flags
 * wall contact. Update judges those two values at the release and either starts the win or clears
 * them for the next stroke.
 */
#include "level/LevelManager.h"

#include "app/GameManager.h"
#include "app/UserDataManager.h"
#include "level/LevelHost.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/Renderers.h"

using platform::GameObject;
using platform::Vec3;

// Prefers the stored instance while it is active and not about to be destroyed, then the first
// live manager in the world. With neither, the stored one is returned even if inactive, or
// nullptr, so callers test the result.
LevelManager* LevelManager::Current() {
    LevelManager* stored = Existing();
    if (stored && !stored->gameObject()->destroyRequested() &&
        stored->gameObject()->activeInHierarchy())
        return stored;
    // The template may have just been replaced: look for the live one.
    LevelManager* found = nullptr;
    std::vector<LevelManager*> all;
    platform::World::current().forEachObject([&](GameObject& g) {
        if (!found && g.activeInHierarchy() && !g.destroyRequested())
            if (auto* lm = g.GetComponent<LevelManager>()) found = lm;
    });
    return found ? found : stored;
}

void LevelManager::Start() {
    LevelHost* gp = LevelHost::Current();
    if (hint && !hint->children().empty() && gp && gp->HintTemplate()) {
        auto kids = hint->children();
        for (size_t i = 0; i < kids.size(); ++i) {
            Vec3 p = kids[i]->position();
            GameObject* wp = world().Instantiate(*gp->HintTemplate(), p, hintInstan.get());
            // The waypoint stays active with its picture off, so it can still be touched; ShowHint
            // turns the picture on.
            if (auto* sr = wp->GetComponent<platform::SpriteRenderer>()) sr->setEnabled(false);
            listHint.emplace_back(wp);
            kids[i]->SetActive(false);
            // The first marker seeds all four extremes; starting from 0 would wrongly pull the
            // origin into the box.
            if (i == 0) {
                posX_left = posX_right = p.x;
                posY_bottom = posY_top = p.y;
            } else {
                if (p.x > posX_right) posX_right = p.x;
                if (p.x < posX_left) posX_left = p.x;
                if (p.y > posY_top) posY_top = p.y;
                if (p.y < posY_bottom) posY_bottom = p.y;
            }
        }
        // Relies on the order left, right, bottom, top. Waypoints from x = -1 to 2 with a distance
        // of 1.8 put the side walls at -2.8 and 3.8.
        if (listWall.size() == 4) {
            if (listWall[0]) listWall[0]->setPosition({posX_left - distance, 0, 0});
            if (listWall[1]) listWall[1]->setPosition({posX_right + distance, 0, 0});
            if (listWall[2]) listWall[2]->setPosition({0, posY_bottom - distance, 0});
            if (listWall[3]) listWall[3]->setPosition({0, posY_top + distance, 0});
        }
    }
    if (levelAnimation) {
        if (success) {
            success->SetActive(false);
            if (first) first->SetActive(false);
        }
        if (anim) {
            anim->gameObject()->SetActive(true);
            // Holds the animation still until ShowSuccess sets the speed back to 1.
            anim->speed = 0;
        }
    } else {
        if (success) success->SetActive(false);
        if (first) first->SetActive(true);
    }
    if (iconSuccess) iconSuccess->SetActive(false);
    presentcount = 0;
    // Must follow the loop above, which fills listHint.
    totalpoint = static_cast<int>(listHint.size());
    if (gp) gp->CheckShowTutorial();
}

void LevelManager::Update() {
    if (!world().input().GetMouseButtonUp()) return;
    // With three waypoints, a release after two touches fails and resets the count to 0. isWin
    // keeps later releases from starting the win again.
    if (presentcount >= totalpoint && !collisionWall && !isWin) {
        isWin = true;
        ShowSuccess();
    } else {
        presentcount = 0;
        collisionWall = false;
    }
}

void LevelManager::ShowHint() {
    float n = static_cast<float>(listHint.size());
    for (size_t i = 0; i < listHint.size(); ++i) {
        GameObject* wp = listHint[i].get();
        if (!wp) continue;
        if (auto* sr = wp->GetComponent<platform::SpriteRenderer>()) sr->setEnabled(true);
        // Staggers the pulses into a wave: with four points they start at 0, 0.25, 0.5 and 0.75
        // seconds, and each repeats every second.
        if (auto* p = wp->GetComponent<Point>())
            p->CallAnim(static_cast<float>(i) * 0.25f, n * 0.25f);
    }
}

void LevelManager::ShowSuccess() {
    GameManager::Instance()->PlaySoundAchieved();
    if (UserDataManager::Instance().GetService()->VibrationEnabled) world().device().Vibrate();
    // The waypoints were created under this object, so hiding it also makes PlayAnim skip their
    // pulses.
    if (hintInstan) hintInstan->SetActive(false);
    if (levelAnimation) {
        if (anim) {
            anim->speed = 1;
            anim->Play("Win", 0, 0);
        }
    } else {
        if (success) success->SetActive(true);
        if (first) first->SetActive(false);
    }
    StartCoroutine(Win());
}

platform::Co LevelManager::Win() {
    co_await platform::wait(0.1f);
    if (levelAnimation) {
        if (anim) {
            anim->speed = 1;
            anim->Play("WinAnimation", 0, 0);
        }
        // The hub is looked up after the wait, so one that has gone by then is not called.
        // Animated levels ask for 2 seconds instead of 0.5.
        if (LevelHost* host = LevelHost::Current()) host->WinLevel(2.0f);
    } else {
        if (LevelHost* host = LevelHost::Current()) host->WinLevel(0.5f);
    }
}

void Point::Start() {
    anim = GetComponent<platform::Animator>();
}

void Point::OnTriggerEnter2D(platform::Collider2D* other) {
    if (other->gameObject()->tag != "line") return;
    if (LevelManager* lm = LevelManager::Current()) lm->SuccessPoint();
}

void Point::CallAnim(float time, float timeloop) {
    InvokeRepeating("PlayAnim", time, timeloop, [this] { PlayAnim(); });
}

void Point::PlayAnim() {
    // The repeating call goes on while the point is hidden, hence the test on each pulse.
    if (gameObject()->activeInHierarchy() && anim) anim->Play("PointAnimation", 0, 0);
}

void Wall::OnTriggerEnter2D(platform::Collider2D* other) {
    if (other->gameObject()->tag != "line") return;
    // One contact spoils the whole stroke; the flag is cleared at the release.
    if (LevelManager* lm = LevelManager::Current()) lm->CollisionWall();
}
