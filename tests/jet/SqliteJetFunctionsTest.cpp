/*
 * Checks the Jet-style SQL functions available on an in-memory SQLite connection once
 * prepareJetConnection has prepared it. Each expression runs as a one-column SELECT, and its
 * result is compared as text. The fixture opens a fresh connection for each test, so no state
 * crosses between cases. Scalar cases and aggregate cases each have a table, and the handling of a
 * double-quoted unknown name has a single check.
 */
#include "jet/SqliteJetFunctions.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

namespace ko::jet {
namespace {

/// One SQLite expression's value as text, "NULL", or "error: <message>".
class Functions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // ASSERT in SetUp stops the test here, so prepareJetConnection never receives a handle
        // from a failed open.
        ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
        // Must run before any eval, because the jet_ names are not built-in SQLite functions and
        // would fail at prepare time.
        prepareJetConnection(db);
    }
    void TearDown() override { sqlite3_close(db); }

    std::string eval(const std::string &expression)
    {
        // The expression is placed straight after SELECT, so a case may carry its own FROM clause,
        // as the aggregate cases do.
        const std::string sql = "SELECT " + expression;
        sqlite3_stmt *stmt = nullptr;
        // A prepare failure, such as an unknown name or bad syntax, returns before a statement
        // exists, so there is nothing to finalize on this path.
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
            return "error: " + std::string(sqlite3_errmsg(db));
        std::string out;
        // Only the first row is read. An error raised by a function during the step, such as "Type
        // mismatch", comes back through sqlite3_errmsg with the "error: " prefix.
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            const unsigned char *t = sqlite3_column_text(stmt, 0);
            // SQLite renders numbers as text here, which is why reals appear as "0.0" or
            // "1.0e+308". A SQL NULL gives a null pointer and becomes "NULL", while an empty text
            // result stays an empty string.
            out = t ? reinterpret_cast<const char *>(t) : "NULL";
        } else {
            out = "error: " + std::string(sqlite3_errmsg(db));
        }
        // Finalized after the step on both outcomes, so each eval leaves no open statement when
        // TearDown closes the connection.
        sqlite3_finalize(stmt);
        return out;
    }

    sqlite3 *db = nullptr;
};

TEST_F(Functions, FollowJetRulesAndSurviveBadInput)
{
    // Each pair maps an expression to the exact text eval must return, with error rows matched in
    // full. jet_round(-2.5) gives -2 and jet_round(3.5) gives 4, so halves go to the even
    // neighbour. jet_mid('abc', 5) starts past the end and gives an empty string, while a start of
    // 0 is an invalid call. jet_dateadd('q', 1, '2024-11-30') lands on 2025-02-28 because the day
    // is clipped to the month's end.
    const std::pair<const char *, const char *> cases[] = {
            {"jet_round(-2.5)", "-2"},
            {"jet_round(3.5)", "4"},
            {"jet_round(1e308, 2)", "1.0e+308"},
            {"jet_round('x')", "error: Type mismatch"},
            {"jet_round(1, 99)", "error: Invalid procedure call"},
            {"jet_cint('abc')", "error: Type mismatch"},
            {"jet_cint(1e300)", "error: Overflow"},
            {"jet_cint(NULL)", "NULL"},
            {"jet_val('&H10')", "0.0"},
            {"jet_val('1e999')", "error: Overflow"},
            {"jet_val(NULL)", "error: Invalid use of Null"},
            {"jet_str(5)", " 5"},
            {"jet_concat(NULL, NULL)", "NULL"},
            {"jet_concat(NULL, 1.0, 'x')", "1x"},
            {"hex(jet_left(x'41ff42', 2))", "41FF"},
            {"hex(jet_ucase(x'61ff'))", "41FF"},
            {"jet_left(NULL, 2)", "NULL"},
            {"jet_left('abc', -1)", "error: Invalid procedure call"},
            {"jet_mid('abc', 0)", "error: Invalid procedure call"},
            {"jet_mid('abc', 5)", ""},
            {"jet_mid('abc', 2)", "bc"},
            {"jet_right('abc', 1e30)", "abc"},
            {"jet_instr(3, 'abcabc', 'a')", "4"},
            {"jet_space(1e12)", "error: string or blob too big"},
            {"jet_pow(-8, 0.5)", "error: Invalid procedure call"},
            {"jet_pow(10, 400)", "error: Overflow"},
            {"jet_dateadd('yyyy', 1e9, '2024-01-01')", "error: Date out of range"},
            {"jet_dateadd('q', 1, '2024-11-30')", "2025-02-28 00:00:00"},
            {"jet_dateadd('h', -1, '2024-01-01')", "2023-12-31 23:00:00"},
            {"jet_dateadd('x', 1, '2024-01-01')", "error: Invalid interval in DateAdd"},
            {"jet_dateadd('d', 1, x'00ff')", "error: Type mismatch"},
            {"jet_datediff('ww', '2024-05-04', '2024-05-05')", "1"},
            {"jet_datediff('m', '2024-01-31', '2023-12-01')", "-1"},
            {"jet_datediff('n', '2024-01-01 10:59:59', '2024-01-01 11:00:00')", "1"},
            {"jet_datepart('q', '2024-08-01')", "3"},
            {"jet_datepart('ww', '2024-01-06')", "1"},
            {"jet_dateserial(2024, 14, 0)", "2025-01-31 00:00:00"},
            {"jet_cdate('March 5, 2024 2:30 PM')", "2024-03-05 14:30:00"},
            {"jet_cdate(45000)", "2023-03-15 00:00:00"},
            {"jet_format(45000.5, 'yyyy-mm-dd hh:nn')", "2023-03-15 12:00"},
            {"jet_format(-1, 'Yes/No')", "Yes"},
            {"jet_format('2024-05-01', 'Short Date')", "2024-05-01"},
            {"jet_format(-1234.567, 'Standard')", "-1,234.57"},
            {"jet_format('abc', '0.00')", "abc"},
            {"jet_like('%[', 'a[')", "1"},
            {"jet_like('[z-a]', 'b')", "0"},
            {"jet_like('%a%b%c%', 'xxaxxbxxc')", "1"},
            {"jet_like('_', '中')", "1"},
            {"jet_lcase('ÀÉÎ ДОМ')", "àéî дом"},
    };
    // The expression is streamed into the failure message, so a failing row names itself.
    for (const auto &[expression, expected] : cases)
        EXPECT_EQ(eval(expression), expected) << expression;
}

TEST_F(Functions, AggregatesSkipNullsAndNeedEnoughRows)
{
    // jet_stdev skips the NULL and uses 2 and 4: the mean is 3 and the sample variance is
    // (1+1)/(2-1) = 2, so the result is √2 ≈ 1.4142135623731. jet_var over one row is NULL because
    // a sample variance needs two rows. jet_varp of 2 and 4 is (1+1)/2 = 1.0.
    const std::pair<const char *, const char *> cases[] = {
            {"jet_stdev(x) FROM (SELECT 2 AS x UNION ALL SELECT 4 UNION ALL SELECT NULL)",
             "1.4142135623731"},
            {"jet_var(x) FROM (SELECT 2 AS x)", "NULL"},
            {"jet_varp(x) FROM (SELECT 2 AS x UNION ALL SELECT 4)", "1.0"},
            {"jet_last(x) FROM (SELECT 1 AS x UNION ALL SELECT 2 UNION ALL SELECT 3)", "3"},
            {"jet_first(x) FROM (SELECT 1 AS x WHERE 0)", "NULL"},
    };
    for (const auto &[expression, expected] : cases)
        EXPECT_EQ(eval(expression).substr(0, std::string(expected).size()), expected) << expression;
}

TEST_F(Functions, DoubleQuotedUnknownNamesAreErrorsNotStrings)
{
    // rfind at position 0 is a starts-with check. The result must begin with "error:" rather than
    // be the text no_such_column, which plain SQLite accepts as a string literal for an unknown
    // double-quoted name.
    EXPECT_EQ(eval("\"no_such_column\"").rfind("error:", 0), 0u);
}

} // namespace
} // namespace ko::jet
