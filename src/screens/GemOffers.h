#pragma once
// The free-gem ladder: seven offers claimed one after another through rewarded videos, each for
// its own amount; after the seventh the ladder starts again from the first.
#include "platform/Component.h"
#include "platform/GameObject.h"

class itemAdsGem : public platform::Component {
  public:
    static constexpr int kOffers = 7;

    int countGem = 0;  // gems this offer pays
    int id = 0;        // its place on the ladder, 0 to 6
    platform::Ref<platform::GameObject> imgClaimed;
    platform::Ref<platform::GameObject> imgSelected;
    platform::Ref<platform::GameObject> imgIconGem;  // the fly-in starts here

    // Claims this offer after a video: its own amount, and the ladder moves on by one.
    void ClickAds();
    // Claimed mark below the ladder position, highlight on it.
    void Init();

    // The ladder position of the profile. A stored value off the ladder (a hand-edited or
    // damaged save) restarts it at the first offer instead of reading past the seven.
    static int LadderPosition();
};
