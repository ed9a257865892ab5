/*
 * Routes the back key to the open screen and animates popups in and out. Update reads
 * currentPopup, which the screens set as they open and close, and calls the matching close method
 * of GamePlayManager. ShowPopup and HidePopup first kill the object's running tweens, then chain
 * new ones; a hide deactivates the object only when its last tween completes.
 */
#include "screens/EscapeManager.h"

#include "platform/Tween.h"
#include "screens/GamePlayManager.h"

// Handles one screen per key press. A screen that opens without setting currentPopup would get the
// quit popup or the close of another screen instead of its own.
void EscapeManager::Update() {
    if (!world().input().backKeyDown()) return;
    GamePlayManager* gp = GamePlayManager::Instance();
    switch (currentPopup) {
        case CurrentPopup::None:
            gp->OpenPopupQuit();
            break;
        case CurrentPopup::SelectLevel:
            gp->ClickButtonCloseSelectLevel();
            break;
        case CurrentPopup::PopupRate:
            gp->ClosePopRate();
            break;
        case CurrentPopup::Setting:
            gp->ClickButtonCloseSetting();
            break;
        case CurrentPopup::PopupSelectPen:
            gp->CloseShopPen();
            break;
        case CurrentPopup::PopupLogin7Day:
            gp->CloseLogin7Day();
            break;
        case CurrentPopup::PopupGiftBox:
            // The gift stays waiting: the box closes, back to the ladder.
            gp->CloseGiftBox();
            break;
        case CurrentPopup::PopupFreeGem:
            gp->CloseFreeGem();
            break;
    }
}

namespace {
// The value is an integer underneath, so it can lie outside the listed kinds. Refusing it here
// keeps ShowPopup and HidePopup from killing tweens for a kind they cannot animate. The upper
// bound must grow with TypePopup.
bool known(TypePopup type) {
    return static_cast<int>(type) >= 0 && static_cast<int>(type) <= 8;
}
}  // namespace

void AnimationPopup::ShowPopup(platform::GameObject* obj, TypePopup type, float time) {
    using platform::Vec3;
    if (!known(type)) return;  // an unknown kind does nothing, not even activate
    auto& tw = world().tweens();
    // A close still running would hide the popup just reopened.
    tw.Kill(obj);
    // A slide begins at start and runs to over; with settle set, a second tween of timeExtra
    // brings it back from over to the centre.
    struct Move {
        Vec3 start, over;
        bool settle;
    };
    Move m{};
    switch (type) {
        // Scale leaves the position alone, so it returns before the shared slide code. It grows
        // from 0 to 1.1 in the given time, then eases to 1.0 in timeExtra.
        case TypePopup::Scale:
            obj->SetActive(true);
            obj->setLocalScale({0, 0, 0});
            tw.DOScale(obj, 1.1f, time).OnComplete([this, obj] {
                world().tweens().DOScale(obj, 1.0f, timeExtra);
            });
            return;
        // Enters from x = -2200, runs past the centre to 100 and settles at 0. With the defaults
        // that takes 0.25 + 0.1 = 0.35 seconds.
        case TypePopup::LeftToRight:
            m = {{-2200, 0, 0}, {100, 0, 0}, true};
            break;
        case TypePopup::RightToLeft:
            m = {{2200, 0, 0}, {-100, 0, 0}, true};
            break;
        case TypePopup::UpToDown:
            m = {{0, 1200, 0}, {0, -100, 0}, true};
            break;
        case TypePopup::DownToUp:
            m = {{0, -1200, 0}, {0, 100, 0}, true};
            break;
        // The Default kinds stop at the centre directly, so they need no settling tween.
        case TypePopup::LeftToRightDefault:
            m = {{-2200, 0, 0}, {0, 0, 0}, false};
            break;
        case TypePopup::RightToLeftDefault:
            m = {{2200, 0, 0}, {0, 0, 0}, false};
            break;
        case TypePopup::UpToDownDefault:
            m = {{0, 1200, 0}, {0, 0, 0}, false};
            break;
        case TypePopup::DownToUpDefault:
            m = {{0, -1200, 0}, {0, 0, 0}, false};
            break;
        default:
            return;  // an unknown kind does nothing, not even activate
    }
    obj->SetActive(true);
    // Placed at its start before the tween is made, so the slide does not begin from where the
    // popup was last left.
    obj->setLocalPosition(m.start);
    auto& t = tw.DOLocalMove(obj, m.over, time);
    if (m.settle)
        t.OnComplete([this, obj] { world().tweens().DOLocalMove(obj, {0, 0, 0}, timeExtra); });
}

// Plays the counterpart of ShowPopup: a popup that came in from the left leaves to the right. The
// plain kinds first pull back for timeExtra and then leave in the given time; the Default kinds
// leave at once.
void AnimationPopup::HidePopup(platform::GameObject* obj, TypePopup type, float time) {
    using platform::Vec3;
    if (!known(type)) return;
    auto& tw = world().tweens();
    tw.Kill(obj);
    // Read after the kill, so a popup caught in mid-slide pulls back from where it stopped.
    Vec3 p = obj->localPosition();
    auto hideAfter = [obj] { obj->SetActive(false); };
    // The outer lambda may capture by reference because it is called before HidePopup returns. The
    // inner one runs later, so it must hold its own copies of last, time and hideAfter.
    auto twoStep = [&](Vec3 first, Vec3 last) {
        tw.DOLocalMove(obj, first, timeExtra).OnComplete([this, obj, last, time, hideAfter] {
            world().tweens().DOLocalMove(obj, last, time).OnComplete(hideAfter);
        });
    };
    switch (type) {
        case TypePopup::Scale:
            tw.DOScale(obj, 1.1f, timeExtra).OnComplete([this, obj, time, hideAfter] {
                world().tweens().DOScale(obj, 0.0f, time).OnComplete(hideAfter);
            });
            return;
        case TypePopup::LeftToRight:
            // From x = 0 this pulls back to -100, then runs out to 2200.
            twoStep({p.x - 100, 0, 0}, {2200, 0, 0});
            return;
        case TypePopup::RightToLeft:
            twoStep({p.x + 100, 0, 0}, {-2200, 0, 0});
            return;
        case TypePopup::UpToDown:
            twoStep({0, p.y + 100, 0}, {0, -1200, 0});
            return;
        case TypePopup::DownToUp:
            twoStep({0, p.y - 100, 0}, {0, 1200, 0});
            return;
        case TypePopup::LeftToRightDefault:
            tw.DOLocalMove(obj, {2200, 0, 0}, time).OnComplete(hideAfter);
            return;
        case TypePopup::RightToLeftDefault:
            tw.DOLocalMove(obj, {-2200, 0, 0}, time).OnComplete(hideAfter);
            return;
        case TypePopup::UpToDownDefault:
            tw.DOLocalMove(obj, {0, -1200, 0}, time).OnComplete(hideAfter);
            return;
        case TypePopup::DownToUpDefault:
            tw.DOLocalMove(obj, {0, 1200, 0}, time).OnComplete(hideAfter);
            return;
    }
}
