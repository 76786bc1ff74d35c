#include "delivery/EmailAddress.h"

#include <gtest/gtest.h>

TEST(EmailList, AcceptsAndRefusesAsThePromptDoes) {
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {
        {"ann@example.com", true},
        {"ann@example.com,bob@example.org", true},
        {"ann@example.com; bob@example.org", true},
        {"o'brien+time{x}@mail.example.co", true},
        {"", false},
        {"ann@example.com,bob", false},   // second entry has no at sign
        {"ann@example.c", false},         // one character after the last dot
        {"ann..lee@example.com", false},  // two dots in a row
        {".ann@example.com", false},      // leading dot
        {"ann@.example.com", false},      // dot right after the at sign
        {"@example.com", false},          // at sign first
        {"ann@@example.com", false},
        {"ann@example", false},                        // no dot after the at sign
        {"ann lee@example.com", false},                // a space inside an address
        {"ann@example.com,  bob@example.org", false},  // only one space after a separator
        {"ann@example.com,", false},                   // empty last entry
        {"j\xC3\xA9r\xC3\xB4me@example.com", false},
        {"ann@example.com\r\nRCPT TO:<x@y.zz>", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsValidEmailList(c.text), c.valid) << c.text;
}

TEST(EmailList, SplitsAtCommasAndSemicolonsAndTrimsSpaces) {
    EXPECT_EQ(SplitAddressList(" ann@example.com;bob@example.org , ,carl@example.net,"),
              (std::vector<std::string>{"ann@example.com", "bob@example.org", "carl@example.net"}));
    EXPECT_TRUE(SplitAddressList("").empty());
    EXPECT_EQ(AddressDomain("a@b@example.com"), "example.com");
    EXPECT_EQ(AddressDomain("nobody"), "");
}
