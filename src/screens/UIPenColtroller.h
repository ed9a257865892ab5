#pragma once
// The pen shop: one card per pen of the catalogue; tap an owned pen to use it, a locked one to
// buy it for 100 gems.
#include <functional>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/ui/UI.h"

class ItemPen : public platform::Component {
  public:
    static constexpr int kPrice = 100;  // every pen, whatever its catalogue entry says

    platform::Ref<platform::Image> imgKhung;
    platform::Ref<platform::Image> imgIcon;
    platform::Ref<platform::GameObject> imgSelectd;
    platform::Ref<platform::GameObject> txtPrice;
    platform::Ref<platform::Text> txtName;  // the pen's name, on owned cards
    std::string sprKhungLock, sprKhungUnlock;
    int id = 0;

    void Init();
    void ClickSelected();
};

class UIPenColtroller : public platform::Component {
  public:
    std::vector<platform::Ref<ItemPen>> listItemPen;
    // Makes one card under the given parent.
    std::function<ItemPen*(platform::GameObject* parent)> rowTemplate;
    platform::Ref<platform::GameObject> content;
    // The stroke sample of the pen in use: one dab per point, coloured along the pen's gradient.
    std::vector<platform::Ref<platform::Image>> previewDabs;
    platform::Ref<platform::Text> previewName;

    void OnEnable() override;
    void ShowPreview();
    // Places the card of catalogue index i in the grid.
    static platform::Vec2 CardPosition(int i);
};
