/*
 * Checks the date helpers: GetDateRange turns a preset word and a reference moment into a start
 * and end QDateTime and returns whether it knew the preset. The month helpers give a month's
 * length, first day and last day, and DigitToChinese maps one digit character to a Chinese
 * numeral. Every expected moment is parsed by at() with milliseconds, so bounds compare exactly.
 */
#include "client/session/DateRoutines.h"
#include "client/session/ChineseNumerals.h"
#include "tests/client/QStringPrinter.h"

#include <gtest/gtest.h>

namespace ko::client {
namespace {

// A text that does not match the pattern gives an invalid QDateTime, so a typo in a table row
// fails the comparison instead of passing silently.
QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), "yyyy-MM-dd HH:mm:ss.zzz");
}

// One table row, with the reference moment and the expected bounds all in the text form at()
// reads.
struct RangeCase
{
    const char *preset;
    const char *now;
    const char *start;
    const char *end;
};

class GetDateRangeTest : public ::testing::TestWithParam<RangeCase>
{};

// The single-day presets keep the reference's time of day in both bounds, while week, month and
// year presets run from midnight of the first day to 23:59:59.999 of the last. For example, 本周
// from Wednesday 2024-01-03 gives Monday 2024-01-01 00:00 to Sunday 2024-01-07 23:59:59.999, so
// weeks start on Monday.
TEST_P(GetDateRangeTest, GivesThePeriodOfThePreset)
{
    const RangeCase &c = GetParam();
    QDateTime start, end;
    // ASSERT ends the case when the preset is refused, since the bounds would then hold nothing
    // worth comparing.
    ASSERT_TRUE(GetDateRange(QString::fromUtf8(c.preset), start, end, at(c.now)));
    EXPECT_EQ(start, at(c.start)) << start.toString(Qt::ISODateWithMs).toStdString();
    EXPECT_EQ(end, at(c.end)) << end.toString(Qt::ISODateWithMs).toStdString();
}

// 2024-01-15 is a Monday; 2024-01-21 a Sunday; 2024 is a leap year.
INSTANTIATE_TEST_SUITE_P(
        Presets, GetDateRangeTest,
        ::testing::Values(RangeCase{"今天", "2024-01-15 10:20:30.400", "2024-01-15 10:20:30.400",
                                    "2024-01-15 10:20:30.400"},
                          RangeCase{"昨天", "2024-03-01 08:00:00.000", "2024-02-29 08:00:00.000",
                                    "2024-02-29 08:00:00.000"},
                          RangeCase{"前天", "2024-01-01 23:59:00.000", "2023-12-30 23:59:00.000",
                                    "2023-12-30 23:59:00.000"},
                          RangeCase{"本周", "2024-01-15 09:00:00.000", "2024-01-15 00:00:00.000",
                                    "2024-01-21 23:59:59.999"},
                          RangeCase{"本周", "2024-01-21 18:00:00.000", "2024-01-15 00:00:00.000",
                                    "2024-01-21 23:59:59.999"},
                          RangeCase{"本周", "2024-01-03 12:00:00.000", "2024-01-01 00:00:00.000",
                                    "2024-01-07 23:59:59.999"},
                          RangeCase{"上周", "2024-01-15 09:00:00.000", "2024-01-08 00:00:00.000",
                                    "2024-01-14 23:59:59.999"},
                          RangeCase{"上周", "2024-01-07 09:00:00.000", "2023-12-25 00:00:00.000",
                                    "2023-12-31 23:59:59.999"},
                          RangeCase{"本月", "2024-02-10 09:00:00.000", "2024-02-01 00:00:00.000",
                                    "2024-02-29 23:59:59.999"},
                          RangeCase{"上月", "2024-01-15 12:00:00.000", "2023-12-01 00:00:00.000",
                                    "2023-12-31 23:59:59.999"},
                          RangeCase{"上月", "2023-03-31 12:00:00.000", "2023-02-01 00:00:00.000",
                                    "2023-02-28 23:59:59.999"},
                          RangeCase{"本年", "2024-07-04 12:00:00.000", "2024-01-01 00:00:00.000",
                                    "2024-12-31 23:59:59.999"},
                          RangeCase{"上年", "2024-01-01 00:00:00.000", "2023-01-01 00:00:00.000",
                                    "2023-12-31 23:59:59.999"}));

// Empty, unknown and English presets must return false and leave both outputs exactly as they
// were; the prior values lie far from the reference, so any write shows.
TEST(GetDateRangeTest, OtherPresetsLeaveStartAndEndUnchanged)
{
    for (const char *preset : {"", "明天", "本季", "today"}) {
        QDateTime start = at("2001-02-03 04:05:06.007");
        QDateTime end = at("2002-03-04 05:06:07.008");
        EXPECT_FALSE(
                GetDateRange(QString::fromUtf8(preset), start, end, at("2024-01-15 00:00:00.000")));
        EXPECT_EQ(start, at("2001-02-03 04:05:06.007"));
        EXPECT_EQ(end, at("2002-03-04 05:06:07.008"));
    }
}

// With the reference omitted the range comes from the clock; reading the clock before and after
// the call lets the check hold whenever it runs, since this month's range contains both reads.
TEST(GetDateRangeTest, WithoutAReferenceCountsFromNow)
{
    QDateTime start, end;
    const QDateTime before = QDateTime::currentDateTime();
    ASSERT_TRUE(GetDateRange("本月", start, end));
    const QDateTime after = QDateTime::currentDateTime();
    EXPECT_LE(start, before);
    EXPECT_GE(end, after);
    EXPECT_EQ(start.date().day(), 1);
}

// 1900 is divisible by 100 but not 400, so its February has 28 days, while 2000 has 29. The
// year-and-month form is checked against Qt's own daysInMonth.
TEST(MonthRoutinesTest, DaysFirstAndLastDayOfMonth)
{
    struct Case
    {
        QDate date;
        int days;
    };
    for (const Case &c :
         {Case{QDate(2024, 2, 10), 29}, Case{QDate(2023, 2, 1), 28}, Case{QDate(1900, 2, 28), 28},
          Case{QDate(2000, 2, 5), 29}, Case{QDate(2024, 1, 31), 31}, Case{QDate(2024, 4, 30), 30},
          Case{QDate(2024, 12, 1), 31}}) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(DaysInMonth(c.date), c.days);
        EXPECT_EQ(DaysInMonth(c.date.year(), c.date.month()), c.date.daysInMonth());
        EXPECT_EQ(FirstDayOfMonth(c.date), QDate(c.date.year(), c.date.month(), 1));
        EXPECT_EQ(LastDayOfMonth(c.date), QDate(c.date.year(), c.date.month(), c.days));
    }
    // An out-of-range month gives 0 rather than failing.
    EXPECT_EQ(DaysInMonth(2024, 13), 0);
}

// Only the single characters 1 to 9 map to numerals; zero, empty text, a letter, two digits and a
// Chinese numeral all give the text 0.
TEST(DigitToChineseTest, DigitsOneToNineAndEverythingElse)
{
    const std::vector<std::pair<QString, QString>> cases
            = {{"1", "一"}, {"2", "二"}, {"3", "三"}, {"4", "四"}, {"5", "五"},
               {"6", "六"}, {"7", "七"}, {"8", "八"}, {"9", "九"}, {"0", "0"},
               {"", "0"},   {"a", "0"},  {"12", "0"}, {"七", "0"}};
    for (const auto &[digit, expected] : cases)
        EXPECT_EQ(DigitToChinese(digit), expected) << digit.toStdString();
}

} // namespace
} // namespace ko::client
