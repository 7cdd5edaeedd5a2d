// SPDX-License-Identifier: GPL-3.0-or-later
// The line walker and the number reader every kernel text reader stands on.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/Text.h"

namespace amdgpu::text {
namespace {

using namespace std::string_literals;

// Copies each view into an owned string so the result can be compared with plain std::string
// vectors.
std::vector<std::string> walk(std::string_view text) {
    std::vector<std::string> out;
    for (const std::string_view line : lines(text)) out.emplace_back(line);
    return out;
}

TEST(KernelTextLines, SplitAtNewlinesAndNulsTrimmedWithEmptyOnesDropped) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // Each case pairs raw text with the lines expected; NUL padding of any length, blank-only
    // input and a final line without a newline all follow the same rules.
    const Case cases[] = {
        {"", {}},
        {"\n\n"s + std::string(4096, '\0'), {}},
        {" \t\v\f\r ", {}},
        {"OD_SCLK:\n0:        800Mhz\n1:       2100Mhz\n", {"OD_SCLK:", "0:        800Mhz", "1:       2100Mhz"}},
        {"  a  \r\n\n\t b\0\0c"s, {"a", "b", "c"}},
        {"last line without its newline", {"last line without its newline"}},
        {"active\n"s + std::string(4089, '\0'), {"active"}},
        // A NUL in the middle of a line cuts it, as it does the kernel's text.
        {"0: 80\0" "0Mhz\n"s, {"0: 80", "0Mhz"}},
        // NUL runs of every length against the eight-byte steps that pass over them.
        {"a"s + std::string(13, '\0') + "b" + std::string(7, '\0') + "\n" + std::string(16, '\0') + " c\n\0"s,
         {"a", "b", "c"}},
        {std::string(8, '\0') + "x" + std::string(9, '\0') + "\ny", {"x", "y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text.substr(0, 40)));
        EXPECT_EQ(walk(c.text), c.lines);
        // The Lines range is checked directly too: empty() and front() must agree with what a full
        // walk yields.
        const Lines all = lines(c.text);
        EXPECT_EQ(all.empty(), c.lines.empty());
        if (!c.lines.empty()) {
            EXPECT_EQ(all.front(), c.lines.front());
        }
        // Walking again starts over, and the walk has as many steps as lines.
        EXPECT_EQ(walk(c.text), c.lines);
        // Counting begin to end proves the iterator stops after the last kept line and does not
        // step over dropped blank ones.
        EXPECT_EQ(static_cast<std::size_t>(std::distance(all.begin(), all.end())), c.lines.size());
    }
}

// Only the two ends are trimmed: in "1", eight NULs, " 2" the inner NUL run and blank survive,
// while sixteen NULs alone trim to nothing.
TEST(KernelTextPadding, BlanksNewlinesAndNulRunsOfAnyLengthComeOffBothEndsOnly) {
    const std::pair<std::string, std::string> cases[] = {
        {"2500\n", "2500"},
        {std::string(9, '\0') + " 12 \n" + std::string(4095, '\0'), "12"},
        {"\n"s + std::string(8, '\0') + "\n7\n" + std::string(9, '\0') + "\n" + std::string(8, '\0'), "7"},
        {"1"s + std::string(8, '\0') + " 2", "1"s + std::string(8, '\0') + " 2"},
        {std::string(16, '\0'), ""},
        {"", ""},
    };
    for (const auto& [text, trimmed] : cases) {
        SCOPED_TRACE(testing::PrintToString(text.substr(0, 40)));
        EXPECT_EQ(trimPadding(text), trimmed);
    }
}

TEST(KernelTextKeys, BlankRunsBecomeOneSpaceAndAKeyWithNoneIsNotCopied) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"CCLK_RANGE  in\tCore0", "CCLK_RANGE in Core0"},
        {" FAN_CURVE(hotspot temp) ", "FAN_CURVE(hotspot temp)"},
        {"A \tB\r", "A B"},
        {"A\tB", "A B"},
        {"", ""},
    };
    // The scratch string starts with stale text so any case that returned it without rewriting
    // would fail.
    std::string storage = "left over from an earlier line";
    for (const auto& [key, collapsed] : cases) {
        SCOPED_TRACE(testing::PrintToString(key));
        EXPECT_EQ(collapseBlanks(key, storage), collapsed);
    }
    const std::string_view kernelKey = "VDDC_CURVE_SCLK[0]";
    // A key with no blank run to collapse comes back as a view of the input itself, not of the
    // storage, so nothing is copied.
    EXPECT_EQ(collapseBlanks(kernelKey, storage).data(), kernelKey.data());
}

// quantities reads number-unit pairs; a unit may follow with or without a space and keeps its case
// as written.
TEST(KernelTextQuantities, KeepsTwoAndCountsEveryOne) {
    struct Case {
        std::string_view rest;
        bool read;
        std::size_t count;
        std::vector<std::pair<int, std::string_view>> kept;
    };
    // Refusals (nullopt) come from a unit with no number before it, a decimal value, or a number
    // too large for an int; an empty rest reads as zero quantities.
    const Case cases[] = {
        {"800Mhz 1100mV", true, 2, {{800, "Mhz"}, {1100, "mV"}}},
        {"800 MHz   -25 mv", true, 2, {{800, "MHz"}, {-25, "mv"}}},
        {"97%", true, 1, {{97, "%"}}},
        {"", true, 0, {}},
        // A third number is counted, so a reader of one or two refuses the line.
        {"1 2 3", true, 3, {{1, ""}, {2, ""}}},
        {"1Mhz 2Mhz 3 Mhz 4", true, 4, {{1, "Mhz"}, {2, "Mhz"}}},
        {"Mhz 800", false, 0, {}},
        {"800Mhz Mhz", false, 0, {}},
        {"800Mhz 1.1V", false, 0, {}},
        {"99999999999Mhz", false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rest));
        const auto values = quantities(c.rest);
        ASSERT_EQ(values.has_value(), c.read);
        if (!values) continue;
        EXPECT_EQ(values->size(), c.count);
        // The kept list is as long as the count or kKept, whichever is smaller; "1 2 3" counts
        // three and keeps the first two.
        ASSERT_EQ(c.kept.size(), std::min(values->size(), Quantities::kKept));
        for (std::size_t i = 0; i < c.kept.size(); ++i) {
            EXPECT_EQ((*values)[i].value, c.kept[i].first);
            EXPECT_EQ((*values)[i].unit, c.kept[i].second);
        }
    }
}

}  // namespace
}  // namespace amdgpu::text
