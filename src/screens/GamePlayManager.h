#pragma once
// The hub of the play scene: one level at a time, its controls, tutorials, hint, win and Next;
// also the pool of flying icons and the popups' open/close operations.
#include <array>
#include <map>
#include <string>
#include <vector>

#include "app/Singleton.h"
#include "level/LevelHost.h"
#include "platform/Animator.h"
#include "platform/Resources.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/UI.h"

class itemAdsGem;

class GamePlayManager : public Singleton<GamePlayManager>, public LevelHost {
  public:
    static constexpr const char* kClassName = "GamePlayManager";
    using GO = platform::Ref<platform::GameObject>;

    platform::Ref<platform::Text> textLevel;
    GO btnHint, btnNext, btnPen, btnGem, btnX2Gem, fxWin, commingSoon, iconSuccess;
    GO BGTutLevel2, HandTutlevel2, popupNotIternet;
    GO parentLevel;
    int currentLevel = 0;
    GO tutorial;
    GO sprPen;
    platform::Ref<platform::Image> imgIconPencil;
    GO popupRate, contentPopRate;
    std::string starOn, starOff;
    std::vector<platform::Ref<platform::Image>> _Star;
    GO Rate, Rate_success;
    GO popupQuit, contentPopQuit;
    GO notiRed;
    std::vector<int> Level_Rate{5, 10, 15, 30, 50, 100};
    platform::PrefabRef hintObject;
    GO popupFreeGem;
    std::vector<platform::Ref<itemAdsGem>> listItemAdsGems;  // in ladder order, index = id
    GO penColtroller;                                        // the pen shop screen
    GO settingController;                                    // the settings screen
    GO levelController;
    platform::Ref<platform::ScrollList> levelList;  // the rows inside levelController
    bool showTut = false;  // starts false: only the level-2 hint path would ever clear it
    bool Watch_Hint = false;
    bool show_win = false;
    float time_start_level = 0;
    platform::PrefabRef GemFly;
    std::map<std::string, std::vector<GO>> listPool;
    platform::Ref<platform::Text> txtGem;
    float timeInPlayLevel = 0;
    platform::Ref<platform::Animator> animHint;
    bool closeRate = false;

    void Awake() override;
    void Start() override;

    // Level flow.
    void SetupLevel();
    void SetupUILevel();
    // Reads the next level's template and asks for its art ahead.
    void HintNextLevel();
    platform::Co RunShowHand();
    bool CheckShowTutorial() override;
    void ClickButtonHint();
    void ShowHintSuccess();
    void WinLevel(float timeDelay) override;

    // What the level rules read of the hub.
    bool StrokeBlocked() const override { return showTut; }
    const platform::PrefabRef& HintTemplate() const override { return hintObject; }
    void ShowButtonNext();
    void ClickButtonNext();
    void HideCommingSoon();
    void ShowLastLevelNotice();
    void ClickButtonSelectLevel();
    void ClickLevel(int level);

    // Gem offers: double gems on the win screen (GamePlayManager.cpp), the free-gem popup and
    // its ladder (GemOffers.cpp).
    void ClickX2Gem();
    void ShowFreeGem();
    void OpenFreeGem();
    void CloseFreeGem();
    void ViewAdsFreeGem();
    void ClickBtnFreeGem();
    void StepFreeGemLadder();  // after a claim's gems were added

    // The maker's social page (FanPage.cpp): its app when installed, else its web address.
    // Build settings: the social app's package, its deep link to the page, the page's address.
    std::string fanAppPackage = QUILLORA_FAN_APP_PACKAGE;
    std::string fanAppLink = QUILLORA_FAN_APP_LINK;
    std::string fanPageUrl = QUILLORA_FAN_PAGE_URL;
    void LikeFanPage();
    bool checkPackageAppIsPresent(const std::string& package);

    // The pen shop.
    void ClickShopPen();
    void CloseShopPen();
    void ChangePen(int index);

    // Fly-in effects.
    platform::GameObject* Pool(const platform::Prefab& obj, platform::GameObject* trs);
    void DePool(platform::GameObject* obj);
    void CreatFlyGem(platform::Vec3 StartPos);
    void CreateItemFly(platform::Vec3 trs1, platform::Vec3 trs2);
    void AnimateNum(int currentNum, int increment, platform::Text* text, float time);

    // Popups and the back key.
    void OpenPopupQuit();
    void ClosePopupQuit();
    void HideQuit();
    void QuitGame();
    void ShowPopRateUs();
    void Rate_Star(int index);
    platform::Co ShowRateSuccess();
    void ClosePopRate();
    void HideRate();
    void ClickButtonCloseSelectLevel();
    void ClickNoInernet();
    void ClickButtonSetting();
    void ClickButtonCloseSetting();

    // Daily login and gift box.
    GO btnGift, notiGift;                 // the play screen's gift control and its dot
    GO popupLogin7Day, contentLogin7Day;  // the seven-day ladder
    GO popupGiftBox;                      // the gift box (OpenBox)
    bool giftBoxFromLogin = false;        // the ladder opened the box and shows again after it
    void ClickButtonGift();
    void ShowLogin7Day();
    void CloseLogin7Day();
    void HideLogin7Day();
    void ClickClaimDay();     // opens the box with today's gift
    void ClickClaimGift();    // takes the gift as it is
    void ClickClaimGiftX2();  // a rewarded video doubles its gems
    void CloseGiftBox();

    // The path of the template for a level (e.g. "10Level5/Level3", "NewLevel/Level12").
    static std::string TemplatePath(int level, int first10Level);
};
