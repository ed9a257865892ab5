/*
 * Animates a number label in fixed steps: the number runs towards the new score while colour and
 * font size move to a peak and back. Start records the label's resting look, StartEffect turns the
 * distances into per-step amounts, and FixedUpdate applies them until mesEffect drops. Start must
 * have run first, because the steps are measured from the recorded look.
 */
#include "screens/EffectUpScore.h"

#include <cmath>
#include <string>

#include "platform/GameObject.h"

namespace {
// Halfway values go to the even neighbour (41.5 shows 42, 42.5 shows 42).
long long roundEven(float v) {
    // llrint follows the current rounding mode, which is to nearest even by default; changing that
    // mode would change the halfway cases.
    return std::llrint(v);
}
platform::Color add(platform::Color a, platform::Color b, float sign) {
    return {a.r + sign * b.r, a.g + sign * b.g, a.b + sign * b.b, a.a + sign * b.a};
}
}  // namespace

void EffectUpScore::Start() {
    timeHalfEffect = timeEffect / 2;
    myText = gameObject()->GetComponent<platform::Text>();
    if (myText) {
        oldColor = myText->color;
        oldSize = myText->fontSize;
    }
}

void EffectUpScore::StartEffect(float score) {
    StartEffect(score, 0.0f);
}

// With timeEffect 10, going from 0 to 50 gives a score step of 5, and the default addSizeFont of 5
// gives a size step of 5 / 5 = 1. timeEffect must be at least 2, or the half used as divisor is
// zero. A call during a running effect begins from the label's present look.
void EffectUpScore::StartEffect(float score, float currentScore) {
    scoreNew = score;
    stepScore = (score - currentScore) / static_cast<float>(timeEffect);
    float half = static_cast<float>(timeHalfEffect);
    stepColor = {(colorEffect.r - oldColor.r) / half, (colorEffect.g - oldColor.g) / half,
                 (colorEffect.b - oldColor.b) / half, (colorEffect.a - oldColor.a) / half};
    stepSize = static_cast<float>(addSizeFont) / half;
    scoreRun = currentScore;
    runTime = 0;
    mesEffect = true;
    runUp = true;
}

void EffectUpScore::FixedUpdate() {
    if (!mesEffect || !myText) return;
    scoreRun += stepScore;
    myText->text = std::to_string(roundEven(scoreRun));
    if (runTime < timeHalfEffect) {
        runTime += 1;
        float sign = runUp ? 1.0f : -1.0f;
        myText->color = add(myText->color, stepColor, sign);
        // Rounding applies to the stored size on each step, so a step under one half is lost: 20 +
        // 0.4 goes back to 20.
        myText->fontSize = static_cast<float>(roundEven(myText->fontSize + sign * stepSize));
    } else if (runUp) {
        // The turn takes a step of its own, in which only the number changes.
        runUp = false;
        runTime = 0;
    } else {
        mesEffect = false;
        // Writes the exact target and the recorded look, so rounding and summed float steps leave
        // no trace.
        myText->text = std::to_string(roundEven(scoreNew));
        myText->color = oldColor;
        myText->fontSize = static_cast<float>(roundEven(oldSize));
    }
}
