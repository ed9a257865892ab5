/*
 * Draws the player's stroke and moves the tutorial pointer. DrawLine turns each press into a new
 * copy of the line template, adds points to its renderer and collider while the finger moves, and
 * destroys it on release; fingerPositions is the list both are fed from. MoveTutorial loops its
 * object through the current level's hints, each finished tween starting the next.
 */
#include "level/DrawLine.h"

#include "app/GameManager.h"
#include "app/UserDataManager.h"
#include "level/LevelHost.h"
#include "level/LevelManager.h"
#include "platform/Tween.h"
#include "platform/World.h"

using platform::Vec2;
using platform::Vec3;

namespace {
// A stored pen beyond the catalogue draws with pen 0; the stored value is kept.
const BasePen* selectedPen() {
    auto& pens = GameManager::Instance()->ListBasePen;
    if (pens.empty()) return nullptr;
    int sel = UserDataManager::Instance().GetService()->PenSelected;
    // PenSelected is a position in the catalogue: with 5 pens, 3 gives the fourth, while 7 or -1
    // gives the first. The pointer leads into ListBasePen, so use it at once and don't keep it
    // across a change to that list.
    return &pens[sel >= 0 && static_cast<size_t>(sel) < pens.size() ? static_cast<size_t>(sel) : 0];
}
}  // namespace

Vec2 DrawLine::pointerWorld() const {
    auto& w = const_cast<DrawLine*>(this)->world();
    return w.camera().ScreenToWorldPoint(w.input().mousePosition()).xy();
}

void DrawLine::Start() {
    if (const BasePen* pen = selectedPen(); pen && Pen)
        if (auto* sr = Pen->GetComponentInChildren<platform::SpriteRenderer>(true))
            sr->sprite = pen->sprPen;
}

void DrawLine::Update() {
    auto& in = world().input();
    selBtn = world().eventSystem().currentSelectedGameObject();
    LevelHost* gp = LevelHost::Current();
    // While the host blocks strokes, press, drag and release are all skipped for the frame.
    if (gp && gp->StrokeBlocked()) return;
    if (in.GetMouseButtonDown()) CreateLine();
    if (in.GetMouseButton() && (!selBtn || selBtn->layer != platform::GameObject::kUILayer)) {
        Vec2 p = pointerWorld();
        // Measured from the last kept point, not the last frame, so slow movement adds up: in
        // steps of 0.04 the first two are skipped and the third, at 0.12, adds a point. This keeps
        // a resting finger from growing the line.
        if (!fingerPositions.empty() && Vec2::distance(p, fingerPositions.back()) > 0.1f)
            UpdateLine(p);
        if (Pen) Pen->setPosition({p.x, p.y, 0});
    }
    if (in.GetMouseButtonUp()) {
        if (currentLine) world().Destroy(currentLine.get());
        if (Pen) Pen->SetActive(false);
    }
}

void DrawLine::CreateLine() {
    if (!lineTemplate) return;
    platform::GameObject* line = world().Instantiate(*lineTemplate, Vec3{0, 0, 0}, nullptr);
    line->setLocalScale({1, 1, 1});
    currentLine = line;
    lineRenderer = line->GetComponent<platform::LineRenderer>();
    edgeCollider = line->GetComponent<platform::EdgeCollider2D>();
    if (const BasePen* pen = selectedPen(); pen && lineRenderer)
        lineRenderer->colorGradient = pen->color;
    Vec2 p = pointerWorld();
    fingerPositions.clear();
    fingerPositions.push_back(p);
    // The point goes in twice because an edge needs two ends; the stroke starts as a segment of no
    // length.
    fingerPositions.push_back(p);
    if (lineRenderer) {
        if (lineRenderer->positionCount() < 2) lineRenderer->setPositionCount(2);
        lineRenderer->SetPosition(0, p);
        lineRenderer->SetPosition(1, p);
    }
    if (edgeCollider) edgeCollider->SetPoints(fingerPositions);
    if (Pen) {
        Pen->SetActive(true);
        Pen->setPosition({p.x, p.y, 0});
    }
}

void DrawLine::UpdateLine(Vec2 newFingerPos) {
    if (!currentLine) return;  // points only join a stroke started by a press
    fingerPositions.push_back(newFingerPos);
    if (lineRenderer) {
        // Grow first, then write the last slot: a fresh stroke goes from 2 positions to 3 and the
        // point lands at index 2.
        lineRenderer->setPositionCount(lineRenderer->positionCount() + 1);
        lineRenderer->SetPosition(lineRenderer->positionCount() - 1, newFingerPos);
    }
    if (edgeCollider) {
        // The collider holds fingerPositions up to the new point (set by CreateLine, grown only
        // here): adding the point replaces its list by the whole of fingerPositions without
        // copying thousands of points a frame.
        if (edgeCollider->points().size() + 1 == fingerPositions.size())
            edgeCollider->AddPoint(newFingerPos);
        else
            edgeCollider->SetPoints(fingerPositions);
    }
}

// Starts at the first hint, and Move then heads for the second. Without a usable first hint
// nothing starts and anim is left as it was.
void MoveTutorial::OnEnable() {
    index = 0;
    LevelManager* lm = LevelManager::Current();
    if (!lm || lm->listHint.empty() || !lm->listHint[0]) return;
    gameObject()->setPosition(lm->listHint[0]->position());
    if (anim) anim->setEnabled(false);
    Move();
}

void MoveTutorial::Move() {
    LevelManager* lm = LevelManager::Current();
    if (!lm || lm->listHint.empty()) return;
    // Wraps to close the loop: three hints are visited as 1, 2, 0, 1. The level is looked up anew
    // for each leg, and a missing level or target ends the loop until the next OnEnable.
    index += 1;
    if (index >= static_cast<int>(lm->listHint.size())) index = 0;
    auto& target = lm->listHint[static_cast<size_t>(index)];
    if (!target) return;
    world().tweens().DOMove(gameObject(), target->position(), 1.0f).OnComplete([this] { Move(); });
}
