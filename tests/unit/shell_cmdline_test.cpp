// glymark's command line: no argument runs the program, --help and --version answer,
// anything else (also anything after them) is bad usage naming the argument refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/cmdline.h"

namespace {

// Each row is turned into a C-style argument vector and passed to cmdline_action, which must
// return the action and also report the refused argument through its third parameter, or null when
// nothing is refused.
TEST(ShellCmdline, ArgumentsChooseRunHelpVersionOrUsage)
{
    struct { std::vector<const char *> args; int action; const char *bad; } cases[] = {
        {{}, CMD_RUN, nullptr},
        {{"--help"}, CMD_HELP, nullptr},
        {{"-h"}, CMD_HELP, nullptr},
        {{"--version"}, CMD_VERSION, nullptr},
        {{"-V"}, CMD_VERSION, nullptr},
        {{"--hel"}, CMD_USAGE, "--hel"},            // no abbreviations
        {{"--help=1"}, CMD_USAGE, "--help=1"},
        {{"--HELP"}, CMD_USAGE, "--HELP"},
        {{"-v"}, CMD_USAGE, "-v"},
        {{"-hV"}, CMD_USAGE, "-hV"},
        {{""}, CMD_USAGE, ""},
        {{"-"}, CMD_USAGE, "-"},
        {{"--"}, CMD_USAGE, "--"},
        {{"DIARY.DAT"}, CMD_USAGE, "DIARY.DAT"},
        {{"--help", "extra"}, CMD_USAGE, "extra"},   // nothing may follow
        {{"--version", "--help"}, CMD_USAGE, "--help"},
        {{"junk", "--help"}, CMD_USAGE, "junk"},
    };
    for (const auto &c : cases) {
        // The program name takes slot 0, so the row with no arguments still gives a count of 1.
        std::vector<char *> argv{const_cast<char *>("glymark")};
        std::string shown;
        for (const char *a : c.args) {
            argv.push_back(const_cast<char *>(a));
            shown += std::string(" '") + a + "'";
        }
        // The closing null is not counted, hence size() - 1 below: "--help" "extra" makes four
        // entries and a count of 3.
        argv.push_back(nullptr);
        // A non-null start value shows that accepted command lines actively set the pointer to
        // null.
        const char *bad = "unset";
        EXPECT_EQ(cmdline_action((int)argv.size() - 1, argv.data(), &bad), c.action) << shown;
        // This tests the pointer, not the text, so the row refusing "" is still compared as a
        // string.
        if (c.bad)
            EXPECT_STREQ(bad, c.bad) << shown;
        else
            EXPECT_EQ(bad, nullptr) << shown;
    }
}

TEST(ShellCmdline, TextsHaveTheirShapes)
{
    std::string help = glymark_help_text(), usage = glymark_usage_line();
    // Searching backwards from position 0 can match only there, making this a prefix test.
    EXPECT_EQ(help.rfind("Usage: glymark [--help | --version]\n", 0), 0u);
    EXPECT_EQ(help.back(), '\n');
    for (const char *word : {"GLYMARK_PORTS", "GLYMARK_PRINTER", "GLYMARK_GRAPHICS",
                             "XDG_CONFIG_HOME", "dialout", "Exit status"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
    size_t longest = 0;
    // Lengths leave out the newline: "ab\ncde\n" gives 2, then 3. Text after the last newline
    // would go unmeasured, which the check of back() rules out.
    for (size_t at = 0, nl; (nl = help.find('\n', at)) != std::string::npos; at = nl + 1)
        longest = std::max(longest, nl - at);
    EXPECT_LE(longest, 80u);                        // fits a terminal line
    EXPECT_EQ(usage.find('\n'), std::string::npos); // one line: the caller ends it
    EXPECT_EQ(std::string(glymark_version_text()), "glymark " GLYMARK_VERSION "\n");
}

}  // namespace
