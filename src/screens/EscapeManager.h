/*
 * Declares the back-key handler with the record of the open screen it relies on, and the animator
 * that popups share. The screens write currentPopup; Update reads it when the key is pressed.
 */
#pragma once
// The back key: closes the open screen, or offers to quit when none is open.
#include "app/Singleton.h"

enum class CurrentPopup {
    None = 0,
    SelectLevel = 1,
    Setting = 2,
    PopupRate = 3,
    PopupFreeGem = 4,
    PopupSelectPen = 5,
    PopupLogin7Day = 6,
    PopupGiftBox = 7
};

class EscapeManager : public Singleton<EscapeManager> {
  public:
    static constexpr const char* kClassName = "EscapeManager";
    CurrentPopup currentPopup = CurrentPopup::None;

    void ChangeCurrentPopup(CurrentPopup popup) { currentPopup = popup; }
    void Update() override;
};

// Names the direction of travel, kept for both showing and hiding. The cpp accepts only 0 to 8, so
// a new kind needs that check and both switches extended.
enum class TypePopup {
    Scale = 0,
    LeftToRight = 1,
    RightToLeft = 2,
    UpToDown = 3,
    DownToUp = 4,
    LeftToRightDefault = 5,
    RightToLeftDefault = 6,
    UpToDownDefault = 7,
    DownToUpDefault = 8
};

// Animates a popup's content in and out.
class AnimationPopup : public Singleton<AnimationPopup> {
  public:
    static constexpr const char* kClassName = "AnimationPopup";
    TypePopup typeShowPopup = TypePopup::Scale;
    TypePopup typeHidePopup = TypePopup::Scale;
    // Seconds for the short overshoot or pull-back, added to the time passed in.
    float timeExtra = 0.1f;

    void ShowPopup(platform::GameObject* obj, TypePopup typeShow, float time = 0.25f);
    void HidePopup(platform::GameObject* obj, TypePopup typeHide, float time = 0.25f);
    // Show and Hide animate the object this component sits on, with the kinds chosen above.
    void Show() { ShowPopup(gameObject(), typeShowPopup, 0.25f); }
    void Hide() { HidePopup(gameObject(), typeHidePopup, 0.25f); }
};
