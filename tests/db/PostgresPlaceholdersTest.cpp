/*
 * Checks numberPlaceholders, which rewrites each ? mark as a numbered $n parameter and reports the
 * count through a pointer.
 */
#include "db/PostgresPlaceholders.h"

#include <gtest/gtest.h>

using ko::db::numberPlaceholders;

namespace {

TEST(PostgresPlaceholdersTest, NumbersMarksOutsideLiteralsNamesAndComments)
{
    struct Case
    {
        const char *in;
        const char *out;
        int count;
    };
    // Marks inside quoted literals, double-quoted names, line and block comments and $$ strings
    // stay as they are; existing $n numbers count, a new mark takes the next number, and an
    // unterminated literal yields a count of 0.
    const Case cases[] = {
            {"select * from t where a = ? and b = ?", "select * from t where a = $1 and b = $2", 2},
            {"select '?', 'it''s ?' from t where a = ?",
             "select '?', 'it''s ?' from t where a = $1", 1},
            {"select \"a?\" from t where b=?", "select \"a?\" from t where b=$1", 1},
            {"select 1 -- why?\n, ? /* or? */", "select 1 -- why?\n, $1 /* or? */", 1},
            {"select $$a?b$$, ?", "select $$a?b$$, $1", 1},
            // A translated text arrives numbered: its parameters count, and a mark goes after.
            {"select * from t where a = $2 and b = $1", "select * from t where a = $2 and b = $1",
             2},
            {"select $1, ?", "select $1, $2", 2},
            {"select 'unterminated ?", "select 'unterminated ?", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in);
        // Starting at -1 shows the function writes the count, even when it is 0.
        int count = -1;
        EXPECT_EQ(numberPlaceholders(c.in, &count), c.out);
        EXPECT_EQ(count, c.count);
    }
}

} // namespace
