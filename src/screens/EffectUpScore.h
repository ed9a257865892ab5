#pragma once
// A number label that counts up to a new value while it swells and tints, then settles back to
// its own look. Runs on physics steps so its pace does not depend on the frame rate.
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/ui/UI.h"

class EffectUpScore : public platform::Component {
  public:
    int timeEffect = 10;
    int runTime = 0;
    int timeHalfEffect = 5;
    platform::Color colorEffect{1.0f, 0.92156863f, 0.015686275f, 1.0f};
    int addSizeFont = 5;
    platform::Ref<platform::Text> myText;
    bool mesEffect = false;
    platform::Color oldColor{1, 1, 1, 1};
    float oldSize = 20;
    float stepScore = 0;
    platform::Color stepColor{1, 1, 1, 1};
    float stepSize = 0;
    bool runUp = true;
    float scoreNew = 0;
    float scoreRun = 0;

    void Start() override;
    void FixedUpdate() override;
    void StartEffect(float score);
    void StartEffect(float score, float currentScore);
};
