#pragma once
// The daily login: counts the UTC days on which the game is opened, reports the third and fifth
// counted day once, and offers one gift a counted day from a ladder of seven.
#include <array>
#include <string>

#include "platform/Component.h"
#include "platform/WorldLocal.h"
#include "platform/ui/UI.h"

class UILogin7Day;

// One day of the ladder as the login screen shows it.
class ItemLoginDay : public platform::Component {
  public:
    platform::Ref<platform::Image> imgKhung;
    platform::Ref<platform::Text> txtDay, txtCount;
    platform::Ref<platform::GameObject> imgClaimed;
    std::string sprOpen, sprToday, sprClaimed;
    int id = 0;        // 0 to 6
    int countGem = 0;  // gems of this day's gift

    // today: the ladder index of the gift on offer (or the last one claimed); claimed: whether
    // that gift has been taken.
    void Init(int today, bool claimed);
};

class UILogin7Day : public platform::Component {
  public:
    static inline platform::WorldLocal<platform::Ref<UILogin7Day>, UILogin7Day> instance;
    // Gems of the seven gifts, day 1 to day 7; the eighth counted day starts again at day 1.
    static constexpr std::array<int, 7> kCountGem{10, 15, 20, 25, 30, 40, 60};

    int countLogin = 0;
    std::array<platform::Ref<ItemLoginDay>, 7> listItemDay;
    platform::Ref<platform::GameObject> btnClaimDay;  // shown while today's gift waits
    platform::Ref<platform::Text> txtInfo;

    void Awake() override;
    void Start() override;
    void Update() override;
    void SetCountLogin();
    static bool CheckLogin();

    // The ladder index (0 to 6) of the gift of the latest counted day.
    static int TodayIndex();
    // Whether the latest counted day's gift is still to be taken.
    static bool GiftWaiting();
    // Marks the latest counted day's gift as taken (saved by the claim).
    static void MarkGiftTaken();
    void Refresh();

  private:
    bool autoOpened_ = false;
};
