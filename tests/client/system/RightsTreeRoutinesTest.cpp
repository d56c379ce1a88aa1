/*
 * Tests the helpers that build the rights tree and match granted function items. `nestRows`
 * creates flat top-level items that carry a key and a parent key in item data, then lets
 * `nestUnderParents` move each item under the item with its parent key. `nested` reads the result
 * through `treeOrder` as a map from an item's text to its parent's text. The cases show that
 * self-references, missing parents and rings leave some items at the top level instead of building
 * a cycle. The last test covers the comma-separated list of granted items.
 */
#include "client/system/RightsTreeRoutines.h"

#include "tests/client/QStringPrinter.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

#include <map>

namespace ko::test {
namespace {

using client::KeyRole;
using client::ParentKeyRole;

using Rows = std::vector<std::pair<QString, QString>>;

/// Top-level items of (key, parent key), nested; the items in the order of `rows`.
std::vector<QTreeWidgetItem *> nestRows(QTreeWidget &tree, const Rows &rows)
{
    std::vector<QTreeWidgetItem *> created;
    for (const auto &[key, parent] : rows) {
        // Every item starts at the top level, and its text is its key, so `nested` can name items
        // by text.
        auto *item = new QTreeWidgetItem(&tree, QStringList{key});
        item->setData(0, KeyRole, key);
        item->setData(0, ParentKeyRole, parent);
        created.push_back(item);
    }
    // The items are passed in the order of `rows`, and that order decides which link of a ring is
    // dropped.
    client::nestUnderParents(tree, created);
    return created;
}

/// Each item's parent key after nesting ("" at the top level).
std::map<QString, QString> nested(const Rows &rows)
{
    QTreeWidget tree;
    nestRows(tree, rows);
    std::map<QString, QString> out;
    // `treeOrder` must reach nested items as well as top-level ones. Items are keyed by text, so
    // duplicate keys would collapse; that is why duplicates are tested apart from `nested`.
    for (QTreeWidgetItem *item : client::treeOrder(tree))
        out[item->text(0)] = item->parent() ? item->parent()->text(0) : QString();
    // Catches a nesting that detaches an item, which the map comparison alone could miss.
    EXPECT_EQ(out.size(), rows.size()) << "no item may get lost";
    return out;
}

TEST(RightsTreeRoutinesTest, StoredParentsNestWithoutEverFormingACycle)
{
    struct Case
    {
        const char *name;
        Rows rows;
        std::map<QString, QString> parents;
    };
    // In each ring, the links are taken in row order and the one that would close the ring is
    // dropped. With A→B and B→A, A nests under B and B stays on top; with A→C, B→A and C→B, C
    // stays on top.
    const Case cases[] = {
            {"parents before and after their children",
             {{"02", "01"}, {"01", ""}, {"0201", "02"}},
             {{"01", ""}, {"02", "01"}, {"0201", "02"}}},
            {"a missing parent leaves the item on top",
             {{"01", ""}, {"05", "99"}},
             {{"01", ""}, {"05", ""}}},
            {"its own parent", {{"01", "01"}}, {{"01", ""}}},
            {"two naming each other", {{"A", "B"}, {"B", "A"}}, {{"A", "B"}, {"B", ""}}},
            {"a ring of three under a root",
             {{"R", ""}, {"A", "C"}, {"B", "A"}, {"C", "B"}},
             {{"R", ""}, {"A", "C"}, {"B", "A"}, {"C", ""}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nested(c.rows), c.parents);
    }
    // Of two items with one key, the first in the tree takes the children.
    QTreeWidget tree;
    // Two items share the key "P", and K names "P" as its parent.
    const auto items = nestRows(tree, {{"P", ""}, {"P", ""}, {"K", "P"}});
    EXPECT_EQ(items[0]->childCount(), 1);
    EXPECT_EQ(items[1]->childCount(), 0);
}

TEST(RightsTreeRoutinesTest, GrantedItemsAreMatchedWholeAndWithoutRegardToCase)
{
    // Matching ignores case and trims spaces around each item, as the second call shows.
    EXPECT_TRUE(client::holdsFuncItem("browse,ADD", "Add"));
    EXPECT_TRUE(client::holdsFuncItem(" Browse , Add", "browse"));
    // "Ad" is only a prefix of "Add", and a prefix is no match.
    EXPECT_FALSE(client::holdsFuncItem("Browse,Add", "Ad"));
    EXPECT_FALSE(client::holdsFuncItem("", "Add"));
    // Empty pieces are dropped and trailing spaces trimmed, so ",A,,B ," gives exactly two items.
    EXPECT_EQ(client::splitFuncItems(",A,,B ,"), (QStringList{"A", "B"}));
}

} // namespace
} // namespace ko::test
