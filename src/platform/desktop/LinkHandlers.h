#pragma once
// Which apps are installed, as a desktop can tell: an app counts as installed when the desktop
// has a handler for its deep links (an x-scheme-handler association).
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform::desktop {

// The scheme of a link ("fb" of "fb://page/1"), lower case; empty when the link has none or
// its scheme holds anything but letters, digits, '+', '-' and '.'.
std::string LinkScheme(const std::string& link);

// The desktop file that opens links of this scheme ("org.example.App.desktop"), as
// `xdg-mime query default x-scheme-handler/SCHEME` answers; empty when there is none, the
// scheme is not a sound one, or xdg-mime cannot run.
std::string DefaultSchemeHandler(const std::string& scheme);

// An app: its package name and its deep link.
struct LinkedApp {
    std::string package, deepLink;
};

// The packages of `apps` whose deep links have a handler, in the order given.
std::vector<std::string> AppsWithLinkHandlers(
    const std::vector<LinkedApp>& apps,
    const std::function<std::string(const std::string& scheme)>& handlerOf = DefaultSchemeHandler);

}  // namespace platform::desktop
