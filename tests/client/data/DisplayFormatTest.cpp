/*
 * Checks the DisplayFormat helpers that turn numbers into text, and text back into numbers,
 * through format strings. formatFloat is tested on grouping, optional and mandatory digits,
 * rounding, sign handling and extra format sections. editFormatOf derives the format used while a
 * value is being edited, and the tests check its output with formatFloat. readNumber is tested on
 * which typed texts it accepts and on leaving its output untouched when it rejects one.
 */
#include "client/data/DisplayFormat.h"

#include <gtest/gtest.h>

using ko::client::DisplayFormat;

namespace {

TEST(DisplayFormatTest, FormatsNumbersAsTheListsShowThem)
{
    struct Case
    {
        const char *format;
        double value;
        const char *expected;
    };
    // '0' always shows a digit and '#' only when needed, so "#,#.##" prints nothing at all for 0.
    // The third row shows 1234.5 with "#,0.##" giving "1,234.5" because the trailing zero is
    // optional.
    const Case cases[] = {
            {"#,0.00", 1234.5, "1,234.50"},
            {"0.00", 1234.5, "1234.50"},
            {"#,0.##", 1234.5, "1,234.5"},
            {"#,0.##", 0, "0"},
            {"#,0.##", 1234567.891, "1,234,567.89"},
            {"#,#.##", 0, ""},
            {"#,#.##", 12.3, "12.3"},
            {"#,#.##", 1000, "1,000"},
            {"0.##", 2.5, "2.5"},
            {"0.##", 3, "3"},
            {"#,0.00", -1234.5, "-1,234.50"},
            {"#,0.00", 999.995, "1,000.00"}, // rounding carries into a new group
            {"0.00", 1.005, "1.01"},         // half away from zero, as written
            {"0.00", -1.005, "-1.01"},
            {"0.00", 2.675, "2.68"},
            {"0.00", -0.001, "0.00"}, // no minus for a value that shows as zero
            {"0.##", 0.125, "0.13"},
            {"#,0.00", 0.004, "0.00"},
            {"0.00;(0.00)", -3.5, "(3.50)"}, // a negative section
            {"0.00;-0.00;zero", 0, "zero"},  // a zero section
            {"\"¥\"#,0.00", 12, "¥12.00"},   // quoted text
    };
    // The trace names the format and value, so a failing row can be identified within the loop.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.format) + " of " + std::to_string(c.value));
        EXPECT_EQ(DisplayFormat::formatFloat(c.format, c.value), c.expected);
    }
}

TEST(DisplayFormatTest, EditFormatDropsTheThousandsSeparators)
{
    struct Case
    {
        const char *display, *edit;
        double value;
        const char *edited;
    };
    const Case cases[] = {
            {"#,0.00", "#0.00", 1234.5, "1234.50"},
            {"#,0.##", "#0.##", 1234567.5, "1234567.5"},
            {"#,#.##", "##.##", 0, ""},
            {"0.00", "0.00", 1234.5, "1234.50"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.display);
        // The edit format is the display format with the commas removed, so "#,#.##" becomes
        // "##.##" and still shows 0 as empty.
        const std::string edit = DisplayFormat::editFormatOf(c.display);
        EXPECT_EQ(edit, c.edit);
        EXPECT_EQ(DisplayFormat::formatFloat(edit, c.value), c.edited);
    }
}

TEST(DisplayFormatTest, ReadsNumbersBackAsTheFormatsShowThem)
{
    struct Case
    {
        const char *text;
        bool readable;
        double value;
    };
    // Grouping commas and surrounding spaces are accepted. Empty text, text with nothing but
    // commas, trailing letters, values too large for a double and "nan" are rejected.
    const Case cases[] = {
            {"1,050.00", true, 1050}, {"1,234,567.5", true, 1234567.5},
            {" -3.5 ", true, -3.5},   {"99", true, 99},
            {"0", true, 0},           {"", false, 0},
            {" , ", false, 0},        {"abc", false, 0},
            {"12abc", false, 0},      {"1e999", false, 0}, // out of range
            {"nan", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // -42 is a sentinel that none of the readable rows produce, so an unchanged value proves a
        // failed read did not write to it.
        double value = -42;
        EXPECT_EQ(DisplayFormat::readNumber(c.text, value), c.readable);
        EXPECT_EQ(value, c.readable ? c.value : -42) << "an unreadable text leaves the value alone";
    }
}

} // namespace
