// What the programs' closing text looks like on a terminal.
#include "demo/credits.h"
#include "host/print_cp437.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

TEST(TerminalText, EndsWithOneLineBreakInTheLocalesEncoding) {
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
    const std::string credits = TerminalText(DemoCredits);
    EXPECT_EQ(credits.substr(credits.size() - 24), "Ilmapula Estää minut!\n");
    EXPECT_EQ(TerminalText("Setuppi Savetetu.\n"), "Setuppi Savetetu.\n"); // has its own
    EXPECT_EQ(TerminalText(""), "\n");
    std::setlocale(LC_ALL, saved.c_str());
}

} // namespace
