#include "platform/desktop/LinkHandlers.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

namespace platform::desktop {

namespace {

// What a program prints on its standard output, trailing space cut; empty when it cannot run
// or does not exit with 0.
std::string RunForOutput(char* const argv[]) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // An argument list searched on PATH, never a shell.
    int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string answer;
    if (spawned == 0) {
        char buf[4096];
        for (;;) {
            ssize_t n = ::read(out[0], buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            // An answer is one desktop file name; a flood is not one.
            if (answer.size() < 65536) answer.append(buf, static_cast<size_t>(n));
        }
    }
    ::close(out[0]);
    if (spawned != 0) return {};
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    while (!answer.empty() && std::isspace(static_cast<unsigned char>(answer.back())))
        answer.pop_back();
    return answer;
}

}  // namespace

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
    return RunForOutput(argv);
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
