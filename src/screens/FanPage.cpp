// The maker's social page: in the social network's own app when it is installed, else in the
// browser.
#include "screens/GamePlayManager.h"

void GamePlayManager::LikeFanPage() {
    if (checkPackageAppIsPresent(fanAppPackage))
        world().device().OpenURL(fanAppLink);
    else
        world().device().OpenURL(fanPageUrl);
}

bool GamePlayManager::checkPackageAppIsPresent(const std::string& package) {
    for (const std::string& installed : world().device().installedPackages())
        if (installed == package) return true;
    return false;
}
