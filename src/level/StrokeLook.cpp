#include "level/StrokeLook.h"

#include "level/DrawLine.h"
#include "level/LevelHost.h"
#include "level/LevelManager.h"
#include "platform/GameObject.h"
#include "platform/World.h"

using platform::GameObject;
using platform::LineRenderer;

void StrokeOutline::LateUpdate() {
    auto* line = gameObject()->GetComponent<LineRenderer>();
    if (!line || !outline) return;
    if (outline->positions.size() != line->positions.size() ||
        (!line->positions.empty() && outline->positions.back() != line->positions.back()) ||
        (!line->positions.empty() && outline->positions.front() != line->positions.front()))
        outline->positions = line->positions;
    outline->colorGradient.colorKeys = {{0.0f, color}, {1.0f, color}};
    outline->colorGradient.alphaKeys = line->colorGradient.alphaKeys;
}

namespace {
// A bare copy of one line's look.
LineRenderer* copyLine(const LineRenderer& from, GameObject* to) {
    auto* lr = to->AddComponent<LineRenderer>();
    lr->positions = from.positions;
    lr->colorGradient = from.colorGradient;
    lr->width = from.width;
    lr->sortingOrder = from.sortingOrder;
    lr->roundCaps = from.roundCaps;
    return lr;
}
}  // namespace

void StrokeFade::LateUpdate() {
    // A level's win shows at its release; only the first release that wins it keeps no ghost.
    LevelManager* lm = LevelManager::Current();
    bool won = lm && lm->isWin;
    bool wonNow = won && (lastLevel_.get() != lm || !lastWon_);
    lastLevel_ = lm;
    lastWon_ = won;

    auto& in = world().input();
    if (!in.GetMouseButtonUp()) return;
    LevelHost* host = LevelHost::Current();
    if (host && host->StrokeBlocked()) return;
    auto* draw = gameObject()->GetComponent<DrawLine>();
    if (!draw || !draw->currentLine || wonNow) return;

    GameObject* ghost = world().CreateGameObject("fadingStroke");
    auto* fade = ghost->AddComponent<FadingStroke>();
    fade->duration = duration;
    auto addCopy = [&](const LineRenderer& from, GameObject* host) {
        LineRenderer* lr = copyLine(from, host);
        fade->lines_.emplace_back(lr, lr->colorGradient.alphaKeys);
    };
    GameObject* stroke = draw->currentLine.get();
    if (auto* own = stroke->GetComponent<LineRenderer>()) addCopy(*own, ghost);
    for (GameObject* child : stroke->children())
        if (auto* lr = child->GetComponent<LineRenderer>(); lr && child->activeSelf())
            addCopy(*lr, world().CreateGameObject(child->name(), ghost));
}

void FadingStroke::Update() {
    elapsed_ += world().time().deltaTime;
    if (elapsed_ >= duration) {
        world().Destroy(gameObject());
        return;
    }
    float left = 1.0f - elapsed_ / duration;
    for (size_t i = 0; i < lines_.size(); ++i) {
        auto& [lr, alphas] = lines_[i];
        if (!lr) continue;
        // The outline (drawn first, under the stroke) goes faster, so the fading colour does not
        // turn muddy over the ink.
        float f = i == 0 ? left : left * left;
        for (size_t k = 0; k < alphas.size() && k < lr->colorGradient.alphaKeys.size(); ++k)
            lr->colorGradient.alphaKeys[k].second = alphas[k].second * f;
    }
}
