// Libraries opened when first needed: what binds, and what a missing library or function says.
#include "platform/SharedLibrary.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

TEST(SharedLibrary, BindsFunctionsAndNamesWhatIsMissing) {
    // This is the C library's file name on Linux with glibc, so the test needs such a system.
    platform::SharedLibrary libc("libc.so.6");
    std::size_t (*length)(const char*) = nullptr;
    libc.bind(length, "strlen");
    ASSERT_TRUE(libc.ok()) << libc.problem();
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length("quill"), 5u);

    // Starts at a real function, so a null afterwards proves that bind cleared the pointer.
    int (*none)() = +[] { return 1; };
    libc.bind(none, "quillora_no_such_function");
    EXPECT_EQ(none, nullptr) << "a missing function is never left pointing elsewhere";
    // One missing function makes the whole object not ok, although strlen was bound before it.
    EXPECT_FALSE(libc.ok());
    EXPECT_NE(libc.problem().find("quillora_no_such_function"), std::string::npos)
        << libc.problem();

    platform::SharedLibrary missing("libquillora-none.so.9");
    // length still points at strlen from the first library, so bind must clear it here too.
    missing.bind(length, "strlen");
    EXPECT_EQ(length, nullptr);
    EXPECT_FALSE(missing.ok());
    EXPECT_NE(missing.problem().find("libquillora-none.so.9"), std::string::npos)
        << missing.problem();
}

}  // namespace
