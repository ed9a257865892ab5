/*
 * Leaves a fading copy of a stroke's line when a release did not win the level. One component
 * watches for the release and copies the line's look onto a new object. The other sits on that
 * object, lowers the copied alphas frame by frame and destroys the object when its time is up.
 */
#include "level/StrokeLook.h"

#include "level/DrawLine.h"
#include "level/LevelHost.h"
#include "level/LevelManager.h"
#include "platform/GameObject.h"
#include "platform/World.h"

using platform::GameObject;
using platform::LineRenderer;

void StrokeFade::LateUpdate() {
    // A level's win shows at its release; only the first release that wins it keeps no ghost.
    LevelManager* lm = LevelManager::Current();
    bool won = lm && lm->isWin;
    bool wonNow = won && (lastLevel_.get() != lm || !lastWon_);
    // Stored ahead of the early returns, so a win is also remembered on frames without a release.
    lastLevel_ = lm;
    lastWon_ = won;

    auto& in = world().input();
    if (!in.GetMouseButtonUp()) return;
    LevelHost* host = LevelHost::Current();
    if (host && host->StrokeBlocked()) return;
    auto* draw = gameObject()->GetComponent<DrawLine>();
    if (!draw || !draw->currentLine || wonNow) return;
    const auto* from = draw->currentLine->GetComponent<LineRenderer>();
    if (!from) return;

    GameObject* ghost = world().CreateGameObject("fadingStroke");
    auto* lr = ghost->AddComponent<LineRenderer>();
    lr->positions = from->positions;
    lr->colorGradient = from->colorGradient;
    lr->width = from->width;
    lr->sortingOrder = from->sortingOrder;
    lr->roundCaps = from->roundCaps;
    // No rim: under a translucent stroke it would show through as a muddy band.
    auto* fade = ghost->AddComponent<FadingStroke>();
    fade->duration = duration;
    fade->alphas_ = from->colorGradient.alphaKeys;
}

void FadingStroke::Update() {
    elapsed_ += world().time().deltaTime;
    auto* lr = gameObject()->GetComponent<LineRenderer>();
    // Tested before the division below, so a duration of 0 ends here.
    if (elapsed_ >= duration || !lr) {
        world().Destroy(gameObject());
        return;
    }
    float left = 1.0f - elapsed_ / duration;
    // Scales the starting alphas, since scaling the current ones would compound. At 0.1 s of 0.25,
    // left is 0.6 and an alpha of 0.5 becomes 0.3.
    for (size_t k = 0; k < alphas_.size() && k < lr->colorGradient.alphaKeys.size(); ++k)
        lr->colorGradient.alphaKeys[k].second = alphas_[k].second * left;
}
