// Which apps the desktop counts as installed: those whose deep links it has a handler for.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/desktop/LinkHandlers.h"

namespace {

using platform::desktop::AppsWithLinkHandlers;
using platform::desktop::DefaultSchemeHandler;
using platform::desktop::LinkScheme;

// The scheme is the text before the first colon, in lower case. It must begin with a letter and
// may go on with letters, digits, plus, minus and dot. Anything else gives an empty string, as
// does a link without a colon.
TEST(LinkHandlers, TheSchemeOfALinkIsOnlyASoundOne) {
    struct Case {
        const char* link;
        const char* scheme;
    };
    for (const Case& c : {Case{"fb://page/42", "fb"}, Case{"FB://page", "fb"},
                          Case{"web+app.x-1:thing", "web+app.x-1"}, Case{"no-scheme", ""},
                          Case{":empty", ""}, Case{"1fb://page", ""}, Case{"f b://page", ""},
                          Case{"fb;rm -rf ~://x", ""}, Case{"fb$(id)://x", ""}})
        EXPECT_EQ(LinkScheme(c.link), c.scheme) << c.link;
}

TEST(LinkHandlers, AnAppCountsWhenItsLinksHaveAHandlerInTheOrderGiven) {
    // Replaces the desktop lookup, so the result does not depend on what is installed on the
    // machine running the test.
    auto handler = [](const std::string& scheme) {
        return scheme == "fb" || scheme == "tg" ? scheme + ".desktop" : "";
    };
    // com.none has a proper scheme but no handler, and com.broken has no scheme at all, so both
    // fall out. The survivors keep the input order and are not sorted.
    EXPECT_EQ(AppsWithLinkHandlers({{"com.telegram", "tg://resolve?domain=x"},
                                    {"com.none", "nope://x"},
                                    {"com.broken", "no link"},
                                    {"com.facebook.katana", "fb://page/1"}},
                                   handler),
              (std::vector<std::string>{"com.telegram", "com.facebook.katana"}));
}

// xdg-mime is asked with the scheme as one argument of its own; what it prints is the answer.
TEST(LinkHandlers, TheDesktopsAnswerComesFromXdgMime) {
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folder.
    auto dir =
        std::filesystem::temp_directory_path() / ("quillora-xdg-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto script = dir / "xdg-mime";
    const auto asked = dir / "asked";
    {
        // The inner block closes the stream, so the script is completely written before it is made
        // executable and run.
        std::ofstream out(script);
        // The fake tool appends each argument followed by a bar to the log, which makes the
        // argument boundaries visible. It prints a name for fb alone and exits with 0 in either
        // case, so "no handler" shows up as empty output and not as a failure.
        out << "#!/bin/sh\n"
            << "printf '%s|' \"$@\" >> '" << asked.string() << "'\n"
            << "[ \"$3\" = x-scheme-handler/fb ] && echo 'facebook.desktop'\n"
            << "exit 0\n";
    }
    ::chmod(script.c_str(), 0755);
    const char* oldPath = ::getenv("PATH");
    // Copied at once, because the pointer from getenv may no longer be valid after setenv.
    std::string saved = oldPath ? oldPath : "";
    ::setenv("PATH", (dir.string() + ":" + saved).c_str(), 1);

    // echo ends its output with a newline, so a match also shows that the newline was trimmed.
    EXPECT_EQ(DefaultSchemeHandler("fb"), "facebook.desktop");
    EXPECT_EQ(DefaultSchemeHandler("tg"), "");
    EXPECT_EQ(DefaultSchemeHandler("fb x"), "") << "an unsound scheme never reaches xdg-mime";
    EXPECT_EQ(DefaultSchemeHandler(""), "");
    std::ifstream in(asked);
    std::string calls((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Two calls were logged for four lookups: the scheme with a space and the empty one were
    // turned away before any process was started.
    EXPECT_EQ(calls, "query|default|x-scheme-handler/fb|query|default|x-scheme-handler/tg|");

    ::setenv("PATH", dir.string().c_str(), 1);
    // PATH now holds this folder alone, so removing the script leaves no xdg-mime to find, even on
    // a machine that has a real one.
    std::filesystem::remove(script);
    EXPECT_EQ(DefaultSchemeHandler("fb"), "") << "no xdg-mime: no handler";
    ::setenv("PATH", saved.c_str(), 1);
    std::filesystem::remove_all(dir);
}

}  // namespace
