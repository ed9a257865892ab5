/*
 * Runs a gift box from filling its slots to paying and closing. InitObject fills the slots and the
 * lists of ids and amounts, and PlayOpen starts the animation, whose events drive the rest: the
 * slots appear, then the claim buttons come alive. ClaimReward pays from those lists and plays the
 * closing animation, whose last event shuts the box. The claim buttons are off from PlayOpen to
 * endanim and again from the claim on.
 */
#include "screens/OpenBox.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "app/UserDataManager.h"
#include "base/GlobalConstants.h"
#include "platform/Tween.h"
#include "screens/GamePlayManager.h"

namespace {
// Changes only whether a press counts, not whether the button is seen. A missing object or one
// without a Button is skipped.
void clickable(const platform::Ref<platform::GameObject>& go, bool on) {
    if (!go) return;
    if (auto* b = go->GetComponent<platform::Button>()) b->interactable = on;
}
}  // namespace

// The event handler is installed at the first opening and kept for later ones. It captures this
// box, so the box must live as long as the animator can send events.
void OpenBox::PlayOpen() {
    // The animation's moments call back into the box.
    if (anim && !anim->onEvent)
        anim->onEvent = [this](const std::string& event) {
            if (event == "EndAnimExplosion")
                EndAnimExplosion();
            else if (event == "endanim")
                endanim();
            else if (event == "Restart") {
                // The manager closes the popup when there is one; without it the box just hides
                // itself.
                if (auto* gp = GamePlayManager::Existing())
                    gp->CloseGiftBox();
                else
                    Restart();
            }
        };
    clickable(btnClaim, false);
    clickable(btnClaimX2, false);
    // The doubling button is hidden as well as disabled, while the plain one stays in sight and
    // merely ignores presses until endanim.
    if (btnClaimX2) btnClaimX2->SetActive(false);
    if (anim) anim->Play("open");
}

void OpenBox::InitObject(int count, const std::vector<int>& ids,
                         const std::vector<std::string>& values) {
    // Slots stay hidden until the lid flies open and EndAnimExplosion shows them.
    if (rewardtransform) rewardtransform->SetActive(false);
    itemid.clear();
    itemvalue.clear();
    itemIndex.clear();
    for (size_t i = 0; i < listITemBox.size(); ++i) {
        itemBox* slot = listITemBox[i].get();
        if (!slot) continue;
        // With a count of 2 and three slots, the third is hidden. Both input lists need an entry
        // for each slot in use, since at() throws on a short one.
        if (static_cast<int>(i) >= count) {
            slot->gameObject()->SetActive(false);
            continue;
        }
        slot->gameObject()->SetActive(true);
        int id = ids.at(i);
        // An id without a picture leaves the slot's previous sprite in place.
        if (slot->imgItem && id >= 0 && static_cast<size_t>(id) < sprItem.size()) {
            slot->imgItem->sprite = sprItem[static_cast<size_t>(id)];
            slot->imgItem->SetNativeSize();
        }
        if (slot->txtCount) slot->txtCount->text = values.at(i);
        itemid.push_back(id);
        itemvalue.push_back(values.at(i));
        itemIndex.push_back(GetIndexId(values.at(i)));
    }
    countObj = count;
}

// "x25" gives 25. A text without an x gives 0, so such a slot adds no gems on a claim.
int OpenBox::GetIndexId(const std::string& value) {
    if (value.find('x') == std::string::npos) return 0;
    std::string digits;
    std::copy_if(value.begin(), value.end(), std::back_inserter(digits),
                 [](char c) { return c != 'x'; });
    // Throws on a rest that is no decimal number: value texts are authored as "x" and a number.
    size_t used = 0;
    // A bare "x" leaves nothing to parse and stoi throws by itself, as it does for a number too
    // big for int. For "x5a" it stops after one of two characters, which the next check rejects.
    int n = std::stoi(digits, &used);
    if (used != digits.size()) throw std::invalid_argument("not a gift value: " + value);
    return n;
}

void OpenBox::EndAnimExplosion() {
    if (!rewardtransform) return;
    rewardtransform->SetActive(true);
    // Starts from nothing and grows to full size in a quarter of a second, slightly overshooting
    // on the way.
    rewardtransform->setLocalScale({0, 0, 1});
    world().tweens().DOScale(rewardtransform.get(), 1.0f, 0.25f).SetEase(platform::Ease::OutBack);
}

void OpenBox::endanim() {
    clickable(btnClaim, true);
    if (anim) anim->Play("end");
    clickable(btnClaimX2, true);
    if (btnClaimX2) btnClaimX2->SetActive(true);
}

void OpenBox::ClaimReward(int indexCount) {
    clickable(btnClaim, false);
    clickable(btnClaimX2, false);
    GamePlayManager* gp = GamePlayManager::Existing();
    UserData& u = *UserDataManager::Instance().GetService();
    for (int i = 0; i < countObj && static_cast<size_t>(i) < listITemBox.size(); ++i) {
        itemBox* slot = listITemBox[static_cast<size_t>(i)].get();
        if (slot) slot->gameObject()->SetActive(false);
        if (itemid[static_cast<size_t>(i)] != GlobalConstants::Gem) continue;  // shown only
        int old = u.Gem;
        // Multiplied in 64 bits because the product can pass the int range: 2,000,000,000 times 2
        // is 4,000,000,000, which is then cut to 2,147,483,647 before it is added.
        int64_t add = static_cast<int64_t>(itemIndex[static_cast<size_t>(i)]) * indexCount;
        u.Gem = UserDataManager::AddSaturated(u.Gem, static_cast<int32_t>(std::clamp<int64_t>(
                                                         add, std::numeric_limits<int32_t>::min(),
                                                         std::numeric_limits<int32_t>::max())));
        if (gp) {
            gp->AnimateNum(old, u.Gem, gp->txtGem.get(), 0.5f);
            if (slot) gp->CreatFlyGem(slot->gameObject()->position());
        }
        UserDataManager::Instance().Save("gift claimed");
    }
    // The popup isn't closed here but by the "Restart" event at the end of this animation.
    if (anim) anim->Play("ClaimGift");
}

void OpenBox::OnEnable() {
    clickable(btnClaim, false);
}

void OpenBox::Restart() {
    gameObject()->SetActive(false);
}
