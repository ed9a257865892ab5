#pragma once
// One pen of the catalogue; its index in GameManager::ListBasePen is its identity.
#include <string>

#include "platform/render/Renderers.h"

struct BasePen {
    int idPen = 0;  // carried, not read
    int price = 0;  // carried, not read
    platform::Gradient color;
    bool unlock = false;  // carried, not read: the profile's UnlockPen decides
    std::string sprPen;   // content path of the pen picture
    std::string name;
};
