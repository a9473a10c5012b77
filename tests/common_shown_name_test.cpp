#include "common/shown_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ShownName, ControlCharactersAreEscapedAndTextKept) {
    struct Case {
        std::string Name, Shown;
    };
    const Case cases[] = {
        {"kiksa.tav", "kiksa.tav"},
        {"\x1b]0;retitled\a.tav", "\\x1b]0;retitled\\x07.tav"},
        {"a\nb\tc\rd\x7f", "a\\x0ab\\x09c\\x0dd\\x7f"},
        {"s\xc3\xa4veli \xe2\x99\xab \xf0\x9f\x8e\xb5",
         "s\xc3\xa4veli \xe2\x99\xab \xf0\x9f\x8e\xb5"},
        {"csi\xc2\x9b"
         "31m",
         "csi\\xc2\\x9b31m"}, // C1 CSI in UTF-8
        {"csi\x9b"
         "31m",
         "csi\\x9b31m"},                           // and as a lone byte
        {"cut\xe2\x99", "cut\\xe2\\x99"},          // a character cut short
        {"over\xc0\xaf", "over\\xc0\\xaf"},        // an overlong slash
        {"sur\xed\xa0\x80", "sur\\xed\\xa0\\x80"}, // a surrogate
        {"back\\slash", "back\\slash"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShownName(c.Name), c.Shown) << c.Shown;
}

} // namespace
