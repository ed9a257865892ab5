/*
 * Throws the confetti bits from the success check to scattered places in the level's confetti
 * area, then lets them sink and sway. Enabling the component plans one flight per bit, in canvas
 * pixels, and each update computes the pose afresh from the elapsed time. Bits and flights are
 * matched by index, so the order of the bits must not change during a burst.
 */
#include "screens/ConfettiBurst.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "level/ConfettiArea.h"
#include "level/LevelManager.h"
#include "platform/GameObject.h"
#include "platform/Tween.h"
#include "platform/World.h"
#include "platform/render/Renderers.h"

using platform::Vec2;

namespace {
// Places inside the area, as fractions of its box: spread out, never in a grid.
constexpr Vec2 kSpots[] = {{0.04f, 0.70f}, {0.15f, 0.20f}, {0.27f, 0.85f}, {0.38f, 0.35f},
                           {0.50f, 0.95f}, {0.60f, 0.10f}, {0.71f, 0.60f}, {0.82f, 0.25f},
                           {0.92f, 0.80f}, {0.99f, 0.40f}};
constexpr float kDriftDown = 14;  // canvas pixels a second
constexpr float kSway = 10;       // canvas pixels either way
}  // namespace

void ConfettiBurst::OnEnable() {
    elapsed_ = 0;
    flights_.clear();
    // World units; the canvas is scaled so that its pixels are 1/192 of a unit.
    Vec2 centre{0, 2.3f}, size{4.5f, 0.8f}, from{0, 2.0f};
    if (LevelManager* lm = LevelManager::Current()) {
        if (auto* area = lm->gameObject()->GetComponentInChildren<ConfettiArea>(true)) {
            centre = area->gameObject()->position().xy();
            platform::Vec3 s = area->gameObject()->lossyScale();
            size = {area->size.x * s.x, area->size.y * s.y};
        }
        if (lm->iconSuccess) from = lm->iconSuccess->position().xy();
    }
    const float ppu = platform::kCanvasPixelsPerUnit;
    for (size_t i = 0; i < bits.size(); ++i) {
        // Bit 0 in the default area lands at x = (0 - 0.46 * 4.5) * 192 = -397 and y = (2.3 + 0.2
        // * 0.8) * 192 = 472. An eleventh bit shares that spot but sways with phase 17 instead of
        // 0.
        Vec2 f = kSpots[i % std::size(kSpots)];
        Vec2 to{(centre.x + (f.x - 0.5f) * size.x) * ppu, (centre.y + (f.y - 0.5f) * size.y) * ppu};
        flights_.push_back({from * ppu, to, static_cast<float>(i) * 1.7f});
    }
    // Poses the bits at scale zero right away, so the pose of an earlier win does not linger.
    Update();
}

void ConfettiBurst::Update() {
    float t = elapsed_;
    elapsed_ += world().time().deltaTime;
    float burst = platform::evaluateEase(platform::Ease::OutQuad, std::min(1.0f, t / burstTime));
    float drift = std::max(0.0f, t - burstTime);
    for (size_t i = 0; i < bits.size() && i < flights_.size(); ++i) {
        if (!bits[i]) continue;
        const Flight& f = flights_[i];
        Vec2 p = f.from + (f.to - f.from) * burst;
        // The last factor is zero during the burst and grows over the first second of drift.
        // Without it the phase would push bits off their line before the drift begins.
        p.x += kSway * std::sin(drift * 1.6f + f.phase) * std::min(1.0f, drift);
        p.y -= kDriftDown * drift;
        bits[i]->setLocalPosition({p.x, p.y, 0});
        bits[i]->setLocalScale({burst, burst, 1});
        bits[i]->setLocalRotation(40 * drift + f.phase * 30);
    }
}
