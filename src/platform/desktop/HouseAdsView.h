#pragma once
// Draws the house ads with the engine's own controls: a canvas above every scene's, kept across
// scene loads, holding the full-screen card (interstitial or rewarded), the banner strip and the
// MREC. It also drives the network: each frame it hands HouseAds the real time, so the ad events
// fire in the frame loop.
#include "platform/Component.h"
#include "platform/desktop/HouseAds.h"
#include "platform/ui/UI.h"

namespace platform {
class World;
}

namespace platform::desktop {

class HouseAdsView : public Component {
  public:
    static constexpr int kSortingOrder = 1000;  // above every canvas of the game
    static constexpr const char* kClosedEarly = "Video closed early: no reward";

    HouseAds* ads = nullptr;

    void Awake() override;
    void Update() override;

    // The card's countdown ring, which turns into its close button (for bots and tests).
    GameObject* closeButton() const { return ring_.get(); }
    GameObject* card() const { return card_.get(); }
    GameObject* banner() const { return banner_.get(); }
    GameObject* mrec() const { return mrec_.get(); }
    // The player pressed the ring or the close button.
    void Close();

  private:
    void build();
    void sync();

    Ref<GameObject> card_, ring_, banner_, mrec_, art_, rewardLine_, forfeitNote_;
    Ref<Image> ringImage_, bannerBack_, bannerArt_, mrecArt_;
    Ref<Text> ringNumber_, title_, line_, action_, rewardText_, bannerTitle_, bannerLine_,
        mrecTitle_, mrecLine_;
    Ref<Button> ringButton_;
};

// Puts the view into the world, kept across scene loads.
HouseAdsView* InstallHouseAdsView(World& world, HouseAds& ads);

}  // namespace platform::desktop
