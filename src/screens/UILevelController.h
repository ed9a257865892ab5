/*
 * Whenever the scroll list gives a row object a new index, the row renumbers its three buttons,
 * and each button redraws itself from the saved progress. A tap hands the button's number to the
 * play screen.
 */
#pragma once
// The level list: rows of three level buttons on a recycling scroll list.
#include <array>
#include <string>

#include "platform/Component.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/UI.h"

class ItemLevel : public platform::Component {
  public:
    int level = 0;
    platform::Ref<platform::Image> imgKhung;
    platform::Ref<platform::Text> textLevel;
    platform::Ref<platform::GameObject> imageSelect;
    std::string sprKhungLock, sprKhungUnlock, sprKhungSelected;

    void Reload(int lv);
    void ClickLevel();
};

class UILevelController : public platform::Component, public platform::ScrollRow {
  public:
    std::array<platform::Ref<ItemLevel>, 3> listItemLevel;
    platform::ScrollList* list = nullptr;
    int rowIndex = -1;

    // Row 0 shows levels 1 to 3, row 2 levels 7 to 9.
    void ReloadRow(platform::ScrollList& owner, int row) override;
};
