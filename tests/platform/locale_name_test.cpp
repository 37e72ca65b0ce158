// A terminal's character set told by the locale's name, where the C library
// cannot load the locale: the variable the C library would take decides.
#include <gtest/gtest.h>

#include "platform/backends.h"

namespace {

TEST(LocaleName, TheFirstVariableSetDecides) {
    struct Case {
        const char* lc_all;
        const char* lc_ctype;
        const char* lang;
        bool utf8;
    };
    const Case cases[] = {
        {nullptr, nullptr, "en_US.UTF-8", true},
        {nullptr, nullptr, "de_DE.utf8@euro", true},
        {nullptr, nullptr, "C.UTF-8", true},
        {nullptr, nullptr, "fr_FR.Utf-8", true},
        {nullptr, "UTF-8", nullptr, true},             // a character set alone
        {nullptr, nullptr, "en_US.ISO-8859-1", false},
        {nullptr, nullptr, "en_US", false},
        {nullptr, nullptr, "C", false},
        {nullptr, nullptr, "en_UTF-8_US", false},      // not after the dot
        {nullptr, nullptr, "en_US.UTF-16", false},
        {nullptr, nullptr, nullptr, false},
        {"", "", "", false},
        {"C", nullptr, "en_US.UTF-8", false},          // LC_ALL over LANG
        {"en_US.UTF-8", "C", "C", true},
        {nullptr, "POSIX", "en_US.UTF-8", false},      // LC_CTYPE over LANG
        {"", "en_US.utf8", "C", true},                 // an empty one is not set
        {nullptr, "", "ja_JP.UTF-8", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lc_all ? c.lc_all : "-") + " " + (c.lc_ctype ? c.lc_ctype : "-") + " " +
                     (c.lang ? c.lang : "-"));
        EXPECT_EQ(platform::locale_named_utf8(c.lc_all, c.lc_ctype, c.lang), c.utf8);
    }
}

}  // namespace
