#pragma once
// The gift box: opens with its animation, shows its reward slots, and pays the gems of its slots
// on a claim, optionally multiplied.
#include <string>
#include <vector>

#include "platform/Animator.h"
#include "platform/Component.h"
#include "platform/ui/UI.h"

class itemBox : public platform::Component {
  public:
    platform::Ref<platform::Image> imgItem;
    platform::Ref<platform::Text> txtCount;
};

class OpenBox : public platform::Component {
  public:
    std::vector<platform::Ref<itemBox>> listITemBox;
    platform::Ref<platform::GameObject> rewardtransform;
    std::vector<std::string> sprItem;  // by item id: gems, hint, pencil
    platform::Ref<platform::GameObject> btnClaim, btnClaimX2;
    platform::Ref<platform::Animator> anim;
    std::vector<int> itemid;
    std::vector<int> itemIndex;
    std::vector<std::string> itemvalue;
    int countObj = 0;

    void OnEnable() override;
    void InitObject(int count, const std::vector<int>& ids, const std::vector<std::string>& values);
    static int GetIndexId(const std::string& value);
    void EndAnimExplosion();
    void endanim();
    void ClaimReward(int indexCount);
    void Restart();
    // Plays the opening from its start (each time the box is shown).
    void PlayOpen();
};
