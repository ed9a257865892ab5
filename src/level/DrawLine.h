/*
 * Declares two components: a stroke, which keeps its points in one list beside the renderer and
 * edge collider of the current line, and a tutorial piece with an animator and an index.
 * CreateLine takes no position, while UpdateLine is handed the next finger position by its caller.
 */
#pragma once
// The stroke: grows with the finger, carries the pen's colours, ends at the release.
#include <vector>

#include "platform/Animator.h"
#include "platform/Component.h"
#include "platform/Resources.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/Renderers.h"

class DrawLine : public platform::Component {
  public:
    platform::Ref<platform::GameObject> selBtn;
    platform::PrefabRef lineTemplate;
    platform::Ref<platform::GameObject> currentLine;
    platform::Ref<platform::LineRenderer> lineRenderer;
    std::vector<platform::Vec2> fingerPositions;
    platform::Ref<platform::EdgeCollider2D> edgeCollider;
    platform::Ref<platform::GameObject> Pen;

    void Start() override;
    void Update() override;
    void CreateLine();
    void UpdateLine(platform::Vec2 newFingerPos);

  private:
    platform::Vec2 pointerWorld() const;
};

class MoveTutorial : public platform::Component {
  public:
    int index = 0;
    platform::Ref<platform::Animator> anim;
    void OnEnable() override;
    void Move();
};
