/*
 * Checks the shared schema catalog for consistency: each provider names a table in its own
 * database, and key columns exist. It also checks that lookups ignore letter case and that
 * provider columns carry the right key and read-only flags, types, sizes, captions and display
 * formats. Further tests cover module provider counts, the exact text of queries, and how a single
 * definition line is parsed. The last test builds a separate catalog with
 * SchemaCatalog::fromDefinition and checks that broken definitions are reported in problems()
 * instead of being accepted.
 */
#include "shared/schema/SchemaCatalog.h"
#include "shared/schema/SchemaBuilder.h"

#include <gtest/gtest.h>

#include <string>

using namespace ko::schema;
using ko::FieldType;

namespace {

// Every test except the last reads this one shared instance, so all of them check the same
// definitions.
const SchemaCatalog &catalog()
{
    return SchemaCatalog::instance();
}

} // namespace

TEST(SchemaCatalog, EveryProviderWritesToAKnownTableWithKnownKeys)
{
    // The streamed message is only built when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(catalog().problems().empty()) << catalog().problems().front();
    for (const auto &p : catalog().providers()) {
        // Generic providers must not name a table, and they skip the table checks below.
        if (p.generic) {
            EXPECT_TRUE(p.table.empty()) << p.name;
            continue;
        }
        const TableDef *t = catalog().table(p.table);
        ASSERT_NE(t, nullptr) << p.name << " -> " << p.table;
        // A provider and the table it writes must belong to the same database kind.
        EXPECT_EQ(t->database, p.database) << p.name;
        EXPECT_FALSE(p.sql.empty()) << p.name;
    }
    for (const auto &t : catalog().tables()) {
        // Only KeyKind::Columns requires a non-empty key. For every kind, each listed key name
        // must resolve to a real column.
        if (t.keyKind == KeyKind::Columns) {
            EXPECT_FALSE(t.key.empty()) << t.name;
        }
        for (const auto &k : t.key)
            EXPECT_NE(t.column(k), nullptr) << t.name << "." << k;
    }
}

TEST(SchemaCatalog, FindsProvidersAndTablesWithoutRegardToCase)
{
    // Each lookup uses a different letter case from the definition, and the found object keeps the
    // defined spelling.
    const struct
    {
        const char *asked;
        const char *defined;
    } cases[] = {
            {"pgz_jjgz", "pGz_JJGZ"},       {"PKH", "pKh"},
            {"pRS_ZJ", "pRs_ZJ"},           {"pRS_Work", "pRs_Work"},
            {"DSPACCOUNTS", "dspAccounts"}, {"pzc_tree", "pZC_Tree"},
            {"PYWYXSHZ", "pYwyXsHz"},
    };
    for (const auto &c : cases) {
        const ProviderDef *p = catalog().provider(c.asked);
        ASSERT_NE(p, nullptr) << c.asked;
        EXPECT_EQ(p->name, c.defined);
    }
    EXPECT_EQ(catalog().provider("pNoSuchThing"), nullptr);
    ASSERT_NE(catalog().table("viplevel"), nullptr);
    EXPECT_EQ(catalog().table("viplevel")->name, "VIPLevel");
}

TEST(SchemaCatalog, CustomerProviderKeepsJoinedAndMaintainedColumnsReadOnly)
{
    const struct
    {
        const char *column;
        FieldType type;
        int size;
        const char *caption;
    } readOnly[] = {
            {"aDQMC", FieldType::Text, 12, "所属地区"},
            {"QMJE", FieldType::Float, 0, "应收金额"},
            {"aSJJE", FieldType::Float, 0, "实际欠款"},
            {"VIPName", FieldType::Text, 50, ""},
    };
    // Each of these pKh columns must be read-only and not a key. Its type, size and caption come
    // from its own definition: Float columns have size 0, and VIPName has an empty caption.
    for (const auto &c : readOnly) {
        const ProviderColumn col = catalog().providerColumn("pKh", c.column);
        ASSERT_NE(col.def, nullptr) << c.column;
        EXPECT_TRUE(col.readOnly) << c.column;
        EXPECT_FALSE(col.key) << c.column;
        EXPECT_EQ(col.def->type, c.type) << c.column;
        EXPECT_EQ(col.def->size, c.size) << c.column;
        EXPECT_EQ(col.def->caption, c.caption) << c.column;
    }
    // QMJE must also exist physically, or the join query would fail.
    EXPECT_NE(catalog().table("KH")->column("QMJE"), nullptr);

    // ID is the writable key. The lowercase "mc" still finds its column, and size 20 is the width
    // parseColumn gives text declared without one.
    const ProviderColumn id = catalog().providerColumn("pKh", "ID");
    EXPECT_TRUE(id.key);
    EXPECT_FALSE(id.readOnly);
    const ProviderColumn mc = catalog().providerColumn("pKh", "mc");
    ASSERT_NE(mc.def, nullptr);
    EXPECT_FALSE(mc.key || mc.readOnly);
    EXPECT_EQ(mc.def->size, 20);
    EXPECT_EQ(mc.def->caption, "简称");
}

TEST(SchemaCatalog, WhereModesAndTheKeylessLog)
{
    // Each of the three where modes is pinned to one provider.
    EXPECT_EQ(catalog().provider("pAppUser")->whereMode, WhereMode::KeyAndChanged);
    EXPECT_EQ(catalog().provider("pAppLog")->whereMode, WhereMode::KeyOnly);
    EXPECT_EQ(catalog().provider("pKh")->whereMode, WhereMode::Key);

    const TableDef *log = catalog().table("AppLog");
    ASSERT_NE(log, nullptr);
    // AppLog declares no key, so no pAppLog column may be a key even though the provider uses
    // WhereMode::KeyOnly.
    EXPECT_EQ(log->keyKind, KeyKind::None);
    for (const auto &c : log->columns)
        EXPECT_FALSE(catalog().providerColumn("pAppLog", c.name).key) << c.name;

    // All-columns keys compare everything but memo and blob.
    EXPECT_TRUE(catalog().providerColumn("pAppMenu", "mIsParent").key);
    EXPECT_FALSE(catalog().providerColumn("pAppSelect", "DATASELECT").key);
}

// parseColumn reads a name, a type, an optional width and an optional caption. In "MC text 简称" the
// third word is not a number, so it becomes the caption and the width defaults to 20. Non-text
// types get size 0.
TEST(SchemaCatalog, TextWithoutWidthIsTwentyWide)
{
    const struct
    {
        const char *definition;
        FieldType type;
        int size;
        const char *caption;
    } cases[] = {
            {"MC text 简称", FieldType::Text, 20, "简称"},
            {"MC text", FieldType::Text, 20, ""},
            {"BH text 12 编号", FieldType::Text, 12, "编号"},
            {"ZT bool 非使用中", FieldType::Boolean, 0, "非使用中"},
            {"F1 float", FieldType::Float, 0, ""},
    };
    for (const auto &c : cases) {
        const ColumnDef col = SchemaBuilder::parseColumn(c.definition);
        EXPECT_EQ(col.type, c.type) << c.definition;
        EXPECT_EQ(col.size, c.size) << c.definition;
        EXPECT_EQ(col.caption, c.caption) << c.definition;
    }
}

TEST(SchemaCatalog, DisplayFormatsOfAmounts)
{
    const struct
    {
        const char *provider;
        const char *column;
        const char *format;
    } cases[] = {
            {"pKh", "QCJE", "#,0.00"},  {"pKh", "YXJE", "#,0.00"}, {"pKh", "QMJE", "#,0.00"},
            {"pKh", "aSJJE", "#,0.00"}, {"pKh", "XYED", "#,#.##"}, {"pVIP", "iDiscount", "0.00"},
            {"pVIP", "iBPile", "0.00"}, {"pYg", "JBGZ", "#,0.00"}, {"pKh", "F1", ""},
    };
    // Formats are compared verbatim, and a column without one has an empty format.
    for (const auto &c : cases) {
        const ProviderColumn col = catalog().providerColumn(c.provider, c.column);
        ASSERT_NE(col.def, nullptr) << c.column;
        EXPECT_EQ(col.def->displayFormat, c.format) << c.provider << "." << c.column;
    }
}

TEST(SchemaCatalog, ModulesPublishTheirFixedNumberOfProviders)
{
    // These counts are fixed. Every report provider shares the exact text "select * from ",
    // including its trailing blank, and uses the Account database.
    EXPECT_EQ(catalog().providersOf(ModuleKind::Datas).size(), 164u);
    const auto reports = catalog().providersOf(ModuleKind::DatasBb);
    EXPECT_EQ(reports.size(), 54u);
    for (const ProviderDef *p : reports) {
        EXPECT_EQ(p->sql, "select * from ") << p->name;
        EXPECT_EQ(p->database, DatabaseKind::Account) << p->name;
    }
    // Two providers outside the report module are pinned to different databases.
    EXPECT_EQ(catalog().provider("pAccountTemp")->database, DatabaseKind::System);
    EXPECT_EQ(catalog().provider("pTmp")->database, DatabaseKind::Account);
}

TEST(SchemaCatalog, MultiLineQueriesKeepTheirExactText)
{
    // Line breaks, doubled blanks and the trailing blank of the defined query must survive
    // unchanged.
    EXPECT_EQ(catalog().provider("pDq")->sql, "SELECT A.MC  AS ParentName, B.*\nFROM  DQ AS B LEFT "
                                              "JOIN  DQ AS A ON B.ParentCode=A.ID");
    EXPECT_EQ(catalog().provider("pRs_DD")->sql, "select *\nfrom Rs_DD ");
}

TEST(SchemaCatalog, ProblemsNameBrokenDefinitions)
{
    // In this catalog, T declares MC and mc, and pT declares X and x as read-only columns. pLost
    // names a table that is never defined, and S is a System table while pS states no database.
    const SchemaCatalog broken = SchemaCatalog::fromDefinition([](SchemaBuilder &b) {
        b.table("T").cols("ID int; MC text; mc text 10").key({"ID"});
        b.provider("pT", "T", {"select * from T"}).readOnly("X text; x int");
        b.provider("pLost", "Nowhere", {"select * from Nowhere"});
        b.table("S", DatabaseKind::System).cols("ID int").key({"ID"});
        b.provider("pS", "S", {"select * from S"});
    });
    const auto problems = broken.problems();
    // Problems are matched by substring, so only the names in each message are fixed, not the
    // wording around them.
    auto mentions = [&](const std::string &word) {
        for (const auto &p : problems)
            if (p.find(word) != std::string::npos)
                return true;
        return false;
    };
    // Exactly four problems means each broken definition is reported once.
    EXPECT_EQ(problems.size(), 4u);
    EXPECT_TRUE(mentions("column mc in T"));
    EXPECT_TRUE(mentions("column x in pT"));
    EXPECT_TRUE(mentions("Nowhere"));
    EXPECT_TRUE(mentions("pS"));
}
