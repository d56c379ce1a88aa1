/*
 * Checks BuildTableScript, which reads "select * from <table>" through a FakeDataSet and appends
 * to the given lines a delete line followed by one insert per row. The tests cover which table
 * names are skipped without a query, what happens with an empty or unreadable table, the literal
 * written for each kind of value, and how a value that cannot be read cuts off its row. Lines are
 * compared exactly, and no line ends in a line break.
 */
#include "shared/sql/TableScript.h"
#include "shared/Error.h"
#include "tests/shared/FakeDataSet.h"

#include <gtest/gtest.h>

using namespace ko;
using ko::sql::BuildTableScript;
using ko::test::FakeDataSet;
using Lines = std::vector<std::string>;

namespace {

// One row over an Integer and a Text column gives exactly two lines: the delete and one insert.
FakeDataSet::Result oneRowTable()
{
    return {{{"ID", FieldType::Integer}, {"MC", FieldType::Text}}, {{Value(1), Value("abc")}}};
}

TEST(TableScriptTest, SkippedTablesAreNeverRead)
{
    // Matching is case-sensitive. Names containing MSys or vi_ are skipped, as are exactly QY1 and
    // QY3, so qy1, QY10, msys and VI_Kh are kept.
    const char *skipped[] = {"MSysObjects", "xMSys", "vi_Kh", "Kvi_x", "QY1", "QY3"};
    const char *kept[] = {"QY2", "qy1", "QY10", "msys", "VI_Kh"};
    for (const char *table : skipped) {
        FakeDataSet ds;
        ds.addResult(std::string("select * from ") + table, oneRowTable());
        Lines lines;
        BuildTableScript(ds, table, lines);
        EXPECT_TRUE(lines.empty()) << table;
        EXPECT_TRUE(ds.opened.empty()) << table;
    }
    for (const char *table : kept) {
        FakeDataSet ds;
        ds.addResult(std::string("select * from ") + table, oneRowTable());
        Lines lines;
        BuildTableScript(ds, table, lines);
        EXPECT_EQ(lines.size(), 2u) << table;
    }
}

TEST(TableScriptTest, AnEmptyTableAddsNothingAndAnUnreadableOneIsAnError)
{
    FakeDataSet ds;
    ds.addResult("select * from E", {{{"ID", FieldType::Integer}}, {}});
    Lines lines{"earlier"};
    // A table with no rows adds nothing, not even its delete line.
    BuildTableScript(ds, "E", lines);
    EXPECT_EQ(lines, Lines{"earlier"});
    try {
        // The fake throws because no result is scripted for Missing. The error must carry the
        // table name, and no lines may be added.
        BuildTableScript(ds, "Missing", lines);
        ADD_FAILURE() << "an unreadable table was left out without a word";
    } catch (const ko::Error &e) {
        EXPECT_NE(std::string(e.what()).find("Table Missing cannot be read: "), std::string::npos)
                << e.what();
    }
    EXPECT_EQ(lines, Lines{"earlier"});
    // Both tables were queried, so a failure still counts as a read.
    EXPECT_EQ(ds.opened, (Lines{"select * from E", "select * from Missing"}));
}

TEST(TableScriptTest, DeleteThenOneInsertPerRowWithoutLineEnds)
{
    FakeDataSet ds;
    auto table = oneRowTable();
    table.rows.push_back({Value(2), Value("d")});
    ds.addResult("select * from T", table);
    Lines lines{"earlier"};
    BuildTableScript(ds, "T", lines);
    // The column list follows the order of the result's fields.
    EXPECT_EQ(lines, (Lines{"earlier", "delete from T", "insert into T(ID,MC) Values(1,'abc')",
                            "insert into T(ID,MC) Values(2,'d')"}));
}

TEST(TableScriptTest, EachKindOfValueHasItsLiteral)
{
    struct Case
    {
        const char *what;
        FieldType type;
        Value value;
        const char *literal;
    };
    // Text is quoted with inner quotes doubled and its blanks kept. CR and LF become chr(13) and
    // chr(10) joined with &. Blobs, pending blobs and nulls are written as Null. A Date drops its
    // time while a DateTime keeps it. Floats are written with as many digits as needed to read
    // back exactly, so 0.1 + 0.2 takes 17. Text in an Integer column is still quoted, so its
    // characters stay inside one literal.
    const Case cases[] = {
            {"integer", FieldType::Integer, Value(-42), "-42"},
            {"text quoted with its blanks", FieldType::Text, Value("  it's 'x'  "),
             "'  it''s ''x''  '"},
            {"blanks only", FieldType::Text, Value("   "), "'   '"},
            {"empty text", FieldType::Text, Value(""), "''"},
            {"memo as text", FieldType::Memo, Value("备注 'q'"), "'备注 ''q'''"},
            {"line breaks stay on one line", FieldType::Memo, Value("a\r\nb\n"),
             "'a' & chr(13) & chr(10) & 'b' & chr(10)"},
            {"blob", FieldType::Blob, Value(Bytes{"\x01\x02"}), "Null"},
            {"pending blob", FieldType::Blob, Value(PendingBlob{}), "Null"},
            {"null text", FieldType::Text, Value(), "Null"},
            {"null date", FieldType::Date, Value(), "Null"},
            {"true", FieldType::Boolean, Value(true), "True"},
            {"false", FieldType::Boolean, Value(false), "False"},
            {"date", FieldType::Date, Value(DateTime{"2024-05-01 00:00:00"}), "'2024-05-01'"},
            {"date and time", FieldType::DateTime, Value(DateTime{"2024-05-01 08:30:15"}),
             "'2024-05-01 08:30:15'"},
            {"float needing 17 digits", FieldType::Float, Value(0.1 + 0.2), "0.30000000000000004"},
            {"whole float", FieldType::Float, Value(2.0), "2"},
            {"large float", FieldType::Float, Value(-2.5e20), "-2.5e+20"},
            {"text in a number column", FieldType::Integer, Value("1);delete from KH"),
             "'1);delete from KH'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FakeDataSet ds;
        ds.addResult("select * from T", {{{"C", c.type}}, {{c.value}}});
        Lines lines;
        BuildTableScript(ds, "T", lines);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1], std::string("insert into T(C) Values(") + c.literal + ")");
    }
}

TEST(TableScriptTest, NullsAndBlobsFirstOrLater)
{
    FakeDataSet ds;
    ds.addResult("select * from T", {{{"P", FieldType::Blob},
                                      {"A", FieldType::Text},
                                      {"Q", FieldType::Blob},
                                      {"N", FieldType::Integer}},
                                     {{Value(Bytes{"x"}), Value(), Value(), Value(3)},
                                      {Value(), Value("a"), Value(Bytes{"y"}), Value()}}});
    Lines lines;
    BuildTableScript(ds, "T", lines);
    ASSERT_EQ(lines.size(), 3u);
    // The expected lines write a Blob column that is not first as lowercase null, with or without
    // bytes. The first column and ordinary nulls are written as Null.
    EXPECT_EQ(lines[1], "insert into T(P,A,Q,N) Values(Null,Null,null,3)");
    EXPECT_EQ(lines[2], "insert into T(P,A,Q,N) Values(Null,'a',null,Null)");
}

TEST(TableScriptTest, AnUnreadableValueEndsItsRowAndTheNextRowFollows)
{
    FakeDataSet ds;
    ds.addResult("select * from T",
                 {{{"ID", FieldType::Integer}, {"MC", FieldType::Text}, {"N", FieldType::Integer}},
                  {{Value(1), Value(FakeDataSet::Unreadable), Value(3)},
                   {Value(FakeDataSet::Unreadable), Value("b"), Value(4)},
                   {Value(2), Value("c"), Value(5)}}});
    Lines lines;
    BuildTableScript(ds, "T", lines);
    // A failed read leaves the text built so far as its own line. Row 1 stops after "Values(1",
    // and row 2 fails at its first value, leaving only the prefix and its trailing blank. Row 3 is
    // then written in full.
    EXPECT_EQ(lines, (Lines{"delete from T", "insert into T(ID,MC,N) Values(1",
                            "insert into T(ID,MC,N) ", "insert into T(ID,MC,N) Values(2,'c',5)"}));
}

} // namespace
