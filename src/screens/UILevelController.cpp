#include "screens/UILevelController.h"

#include "app/GameManager.h"
#include "app/UserDataManager.h"
#include "screens/GamePlayManager.h"

void ItemLevel::Reload(int lv) {
    level = lv;
    // The last row may have room past the last level: those places stay empty.
    gameObject()->SetActive(lv <= GameManager::Instance()->maxLevel);
    if (textLevel) textLevel->text = std::to_string(lv);
    const UserData& u = *UserDataManager::Instance().GetService();
    // The lock test comes first: a level above the unlocked one shows locked even when current.
    const std::string* frame = &sprKhungUnlock;
    bool marker = false;
    if (u.Level_Unlock < lv) {
        frame = &sprKhungLock;
    } else if (lv == u.Level_Last_Play) {
        frame = &sprKhungSelected;
        marker = true;
    }
    if (imgKhung) imgKhung->sprite = *frame;
    if (imageSelect) imageSelect->SetActive(marker);
    if (textLevel)
        textLevel->color =
            u.Level_Unlock < lv ? platform::Color::rgb(0x7A8499) : platform::Color::rgb(0x24304A);
}

void ItemLevel::ClickLevel() {
    GamePlayManager::Instance()->ClickLevel(level);
}

void UILevelController::ReloadRow(platform::ScrollList& owner, int row) {
    list = &owner;
    rowIndex = row;
    for (int i = 0; i < 3; ++i)
        if (auto& item = listItemLevel[static_cast<size_t>(i)]) item->Reload(3 * row + i + 1);
}
