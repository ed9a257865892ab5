#include "platform/desktop/LinkHandlers.h"

#include <glib.h>

#include <cctype>

namespace platform::desktop {

std::string LinkScheme(const std::string& link) {
    size_t colon = link.find(':');
    if (colon == std::string::npos || colon == 0) return {};
    std::string scheme = link.substr(0, colon);
    if (!std::isalpha(static_cast<unsigned char>(scheme[0]))) return {};
    for (char& c : scheme) {
        auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '+' && c != '-' && c != '.') return {};
        c = static_cast<char>(std::tolower(u));
    }
    return scheme;
}

std::string DefaultSchemeHandler(const std::string& scheme) {
    // Only a scheme as LinkScheme would give it reaches xdg-mime, as one argument of its own.
    if (scheme.empty() || LinkScheme(scheme + ":") != scheme) return {};
    std::string mime = "x-scheme-handler/" + scheme;
    std::string prog = "xdg-mime", query = "query", def = "default";
    char* argv[] = {prog.data(), query.data(), def.data(), mime.data(), nullptr};
    gchar* out = nullptr;
    gint status = 0;
    GError* err = nullptr;
    bool ran =
        g_spawn_sync(nullptr, argv, nullptr,
                     static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDERR_TO_DEV_NULL),
                     nullptr, nullptr, &out, nullptr, &status, &err);
    g_clear_error(&err);
    std::string answer = ran && out && g_spawn_check_wait_status(status, nullptr) ? out : "";
    g_free(out);
    while (!answer.empty() && std::isspace(static_cast<unsigned char>(answer.back())))
        answer.pop_back();
    return answer;
}

std::vector<std::string> AppsWithLinkHandlers(
    const std::vector<LinkedApp>& apps,
    const std::function<std::string(const std::string& scheme)>& handlerOf) {
    std::vector<std::string> installed;
    for (const LinkedApp& app : apps) {
        std::string scheme = LinkScheme(app.deepLink);
        if (!scheme.empty() && !handlerOf(scheme).empty()) installed.push_back(app.package);
    }
    return installed;
}

}  // namespace platform::desktop
