/*
 * Exercises TstDBTree, a tree widget built from a department dataset in which each row names its
 * parent by key. The fixture opens a second dataset, m_bm on pBm, with its own data source and
 * tree, set to key ID, parent ParentCode, node text from MC and S1 joined by a space, and a root
 * node. Opening the dataset builds the tree and closing it clears it. Row changes go through
 * postRow, which brackets post and applyUpdates with BeforePostNode and AfterPostNode; deletes are
 * bracketed with BeforeDeleteNode and AfterDeleteNode in the same way. Nodes whose parent is
 * missing, is the node itself, or would close a loop are expected to wait under the root as
 * orphans.
 */
#include "client/dbwidgets/TstDBTree.h"
#include "tests/client/QStringPrinter.h"
#include "tests/client/dbwidgets/DbWidgetsTestBase.h"

#include <QSignalSpy>

using namespace ko;
using namespace ko::client;

namespace {

/// A department tree over pBm: key ID, parent ParentCode, node text "MC S1".
class TstDBTreeTest : public test::DbWidgetsTestBase
{
protected:
    // Empties BM so each test starts with only the rows it inserts, then configures the tree
    // before attaching its source, so the first open already builds with these settings.
    void SetUp() override
    {
        DbWidgetsTestBase::SetUp();
        exec("delete from BM");
        m_bm = dataSet("pBm");
        m_bmSource = std::make_unique<DataSource>(m_bm.get());
        m_tree = std::make_unique<TstDBTree>();
        m_tree->zncDataInfo = {"ID", "ParentCode", "MC,S1", "MC"};
        m_tree->zncOptions = TTreeOption::stRootNode;
        m_tree->setDataSource(m_bmSource.get());
    }

    // Released in reverse order of creation: the tree before the source it watches, the source
    // before its dataset, all before the base fixture's own teardown.
    void TearDown() override
    {
        m_tree.reset();
        m_bmSource.reset();
        m_bm.reset();
        DbWidgetsTestBase::TearDown();
    }

    /// Departments as "id:parent" ("-" for no parent), named D + id.
    void addDepartments(std::initializer_list<const char *> rows)
    {
        for (const char *row : rows) {
            const QStringList parts = QString(row).split(':');
            // "-" becomes SQL null, giving no parent; any other parent is inserted as given, even
            // when no row has that ID.
            const std::string parent = parts[1] == "-" ? "null" : parts[1].toStdString();
            exec("insert into BM(ID,ParentCode,MC,S1) values(" + parts[0].toStdString() + ","
                 + parent + ",'D" + parts[0].toStdString() + "','S" + parts[0].toStdString()
                 + "')");
        }
    }

    // Looks a node up by key string; the tests compare the result with nullptr to see that a node
    // is gone.
    QTreeWidgetItem *node(const char *key) const { return m_tree->FindNode(key); }
    // Yields "root" when the node hangs directly under the root node, otherwise the parent node's
    // key.
    QString parentKey(const char *key) const
    {
        QTreeWidgetItem *n = node(key);
        return n && n->parent() == m_tree->RootNode() ? QString("root")
                                                      : m_tree->NodeKey(n ? n->parent() : nullptr);
    }
    // Keys of the direct children in tree order, used to check key order and adoption.
    QStringList childKeys(QTreeWidgetItem *parent) const
    {
        QStringList keys;
        for (int i = 0; i < parent->childCount(); ++i)
            keys << m_tree->NodeKey(parent->child(i));
        return keys;
    }

    /// Adds or changes a row the way the tree windows do: the tree is told around the post and
    /// the apply.
    void postRow(bool insert, int id, const std::string &parent)
    {
        // An append also sets MC so the new node has text; an edit keeps the row's text and
        // changes only ID and ParentCode.
        if (insert) {
            m_bm->append();
            m_bm->fieldByName("MC").setAsString("D" + std::to_string(id));
        } else {
            m_bm->edit();
        }
        m_bm->fieldByName("ID").setValue(Value(std::int64_t(id)));
        m_bm->fieldByName("ParentCode").setAsString(parent);
        m_tree->BeforePostNode();
        m_bm->post();
        // A failed ASSERT returns from postRow before AfterPostNode runs, so the tree is not told
        // about the post.
        ASSERT_EQ(m_bm->applyUpdates(0), 0);
        m_tree->AfterPostNode();
    }
    // Moves m_bm to the row with this ID and asserts that the row exists.
    void moveTo(int id) { ASSERT_TRUE(m_bm->locate("ID", {Value(std::int64_t(id))})); }

    std::unique_ptr<ClientDataSet> m_bm;
    std::unique_ptr<DataSource> m_bmSource;
    std::unique_ptr<TstDBTree> m_tree;
};

TEST_F(TstDBTreeTest, BuildsTheHierarchyWithOrphansAndLoopsUnderTheRoot)
{
    // 9 names a missing parent; 5 itself; 6 and 7 each other.
    addDepartments({"1:-", "2:1", "10:1", "9:1", "3:2", "4:99", "5:5", "6:7", "7:6"});
    m_bm->open();
    QTreeWidgetItem *root = m_tree->RootNode();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), "全部");
    EXPECT_EQ(m_tree->topLevelItemCount(), 1);
    EXPECT_EQ(m_tree->NodeKey(root), "");
    // Keys compare as strings, so under 1 the child 10 comes before 2 and 9.
    EXPECT_EQ(childKeys(node("1")), (QStringList{"10", "2", "9"})) << "ordinal key order";
    EXPECT_EQ(parentKey("3"), "2");
    EXPECT_EQ(node("3")->text(0), "D3 S3");
    for (const char *waiting : {"4", "5"}) {
        EXPECT_EQ(parentKey(waiting), "root") << waiting;
        EXPECT_TRUE(m_tree->IsOrphan(node(waiting))) << waiting;
    }
    // One of the pair hangs under the other, the other waits under the root.
    EXPECT_EQ(m_tree->IsOrphan(node("6")) + m_tree->IsOrphan(node("7")), 1);
    EXPECT_FALSE(node("1")->isExpanded()) << "built collapsed";
    EXPECT_EQ(m_bm->recNo(), 1) << "the dataset's row is put back";

    // Closing the dataset must empty the tree and drop every key from the lookup.
    m_bm->close();
    EXPECT_EQ(m_tree->topLevelItemCount(), 0);
    EXPECT_EQ(m_tree->FindNode("1"), nullptr);
}

TEST_F(TstDBTreeTest, AMissingFieldLeavesTheTreeEmpty)
{
    addDepartments({"1:-"});
    // Each TDataInfo names one field the dataset lacks, the key, the parent or a display field;
    // reopening must then build no nodes at all.
    for (const TDataInfo &info :
         {TDataInfo{"NOPE", "ParentCode", "MC", ""}, TDataInfo{"ID", "NOPE", "MC", ""},
          TDataInfo{"ID", "ParentCode", "MC,NOPE", ""}}) {
        m_tree->zncDataInfo = info;
        m_bm->close();
        m_bm->open();
        EXPECT_EQ(m_tree->topLevelItemCount(), 0)
                << info.KeyField.toStdString() << info.UpKeyField.toStdString();
    }
    // With no display fields, a node's text falls back to its key.
    m_tree->zncDataInfo = {"ID", "ParentCode", "", ""};
    m_bm->close();
    m_bm->open();
    EXPECT_EQ(node("1")->text(0), "1") << "no display fields: the key";
}

TEST_F(TstDBTreeTest, APostedRowAdoptsTheOrphansWaitingForIt)
{
    // 4 and 5 name parent 8, which does not exist yet, so they start as orphans under the root.
    addDepartments({"1:-", "4:8", "5:8"});
    m_bm->open();
    ASSERT_TRUE(m_tree->IsOrphan(node("4")));
    // Posting row 8 under 1 should move both waiting nodes under 8 and make 8 the current node.
    postRow(true, 8, "1");
    ASSERT_NE(node("8"), nullptr) << "the new key is found in the sorted list";
    EXPECT_EQ(parentKey("8"), "1");
    EXPECT_EQ(childKeys(node("8")), (QStringList{"4", "5"}));
    EXPECT_FALSE(m_tree->IsOrphan(node("4")));
    EXPECT_EQ(m_tree->CurrentNode(), node("8"));
    // Keys that sort before and after every other one are found too.
    postRow(true, 0, "");
    postRow(true, 999, "8");
    EXPECT_EQ(parentKey("0"), "root");
    EXPECT_EQ(parentKey("999"), "8");
}

TEST_F(TstDBTreeTest, ChangedKeysAndParentsMoveTheNodeNeverIntoALoop)
{
    addDepartments({"1:-", "2:1", "3:2", "4:3"});
    m_bm->open();
    // Expanding everything first lets the test check that a moved subtree keeps its expanded
    // state.
    m_tree->expandAll();
    // Under its own grandchild: refused by the tree, the node waits under the root.
    moveTo(2);
    m_tree->setCurrentItem(node("2"));
    // The row is saved with parent 4 anyway, since postRow asserts a clean apply; only the tree
    // refuses, so node 2 takes 3 and 4 with it under the root.
    postRow(false, 2, "4");
    EXPECT_EQ(parentKey("2"), "root");
    EXPECT_TRUE(m_tree->IsOrphan(node("2")));
    EXPECT_EQ(parentKey("3"), "2") << "its subtree moves with it";
    EXPECT_TRUE(node("3")->isExpanded()) << "open nodes stay open when moved";
    // Back under 1.
    postRow(false, 2, "1");
    EXPECT_EQ(parentKey("2"), "1");
    EXPECT_FALSE(m_tree->IsOrphan(node("2")));
    // A new key: found under it, the children keep the old key and wait under the root.
    moveTo(3);
    m_tree->setCurrentItem(node("3"));
    // The ID changes from 3 to 30: node 3 disappears, node 30 keeps the row's text, and 4, still
    // naming parent 3, waits under the root.
    postRow(false, 30, "2");
    EXPECT_EQ(node("3"), nullptr);
    ASSERT_NE(node("30"), nullptr);
    EXPECT_EQ(node("30")->text(0), "D3 S3");
    EXPECT_EQ(parentKey("4"), "root");
    EXPECT_TRUE(m_tree->IsOrphan(node("4")));
}

TEST_F(TstDBTreeTest, ASelectionElsewhereDoesNotTakeTheEditedRowsChange)
{
    addDepartments({"1:-", "2:1", "3:1"});
    m_bm->open();
    // The tree's current item is node 3 while the dataset edits row 2; the rename must land on
    // node 2, not on the selected node.
    m_tree->setCurrentItem(node("3"));
    moveTo(2);
    m_bm->edit();
    m_bm->fieldByName("MC").setAsString("Renamed");
    m_tree->BeforePostNode();
    m_bm->post();
    ASSERT_EQ(m_bm->applyUpdates(0), 0);
    m_tree->AfterPostNode();
    EXPECT_EQ(node("2")->text(0), "Renamed S2");
    EXPECT_EQ(node("3")->text(0), "D3 S3");
}

TEST_F(TstDBTreeTest, DeletingANodeLeavesItsChildrenWaitingUnderTheRoot)
{
    addDepartments({"1:-", "2:1", "3:2", "4:2"});
    m_bm->open();
    moveTo(2);
    // BeforeDeleteNode and AfterDeleteNode bracket the delete and its apply, just as postRow
    // brackets a post.
    m_tree->BeforeDeleteNode();
    m_bm->deleteRecord();
    ASSERT_EQ(m_bm->applyUpdates(0), 0);
    m_tree->AfterDeleteNode();
    EXPECT_EQ(node("2"), nullptr);
    // The root now holds 1 plus the orphans 3 and 4, in key order.
    EXPECT_EQ(childKeys(m_tree->RootNode()), (QStringList{"1", "3", "4"}));
    EXPECT_TRUE(m_tree->IsOrphan(node("3")));
    // The row comes back: its children hang under it again.
    postRow(true, 2, "1");
    EXPECT_EQ(childKeys(node("2")), (QStringList{"3", "4"}));
}

TEST_F(TstDBTreeTest, RowsThatAlreadyFormACircleDoNotHangTheClient)
{
    // 6 hangs under 7 which waits for 6: a walk up from 8 would go round forever.
    addDepartments({"6:7", "7:6", "8:6"});
    m_bm->open();
    // 9 is added under 8, which hangs inside the 6–7 circle; walking up from 8 has to stop, and 9
    // ends under the root as an orphan.
    postRow(true, 9, "8");
    ASSERT_NE(node("9"), nullptr);
    EXPECT_EQ(parentKey("9"), "root");
    EXPECT_TRUE(m_tree->IsOrphan(node("9")));
    // Editing a node inside the circle does not hang a node under its own descendant.
    moveTo(7);
    m_tree->setCurrentItem(node("7"));
    postRow(false, 7, "6");
    // Walks up parents at most 10 steps; an item loop would use up all 10 and fail the check.
    for (const char *key : {"6", "7", "8"}) {
        int depth = 0;
        for (QTreeWidgetItem *up = node(key); up && depth < 10; up = up->parent())
            ++depth;
        EXPECT_LT(depth, 10) << key;
    }
}

TEST_F(TstDBTreeTest, GotoNodeMovesTheDataSetPostingAnEditFirst)
{
    addDepartments({"1:-", "2:1", "3:1"});
    m_bm->open();
    moveTo(2);
    m_bm->edit();
    m_bm->fieldByName("MC").setAsString("Changed");
    // Row 2 still holds an unposted edit; GotoNode posts it, leaving one pending change, then
    // moves the dataset to row 3.
    m_tree->GotoNode(node("3"));
    EXPECT_EQ(m_bm->fieldByName("ID").asInteger(), 3);
    EXPECT_EQ(m_bm->changeCount(), 1) << "the edit was posted";
    // The root node maps to no row, so the dataset stays on row 3.
    m_tree->GotoNode(m_tree->RootNode());
    EXPECT_EQ(m_bm->fieldByName("ID").asInteger(), 3) << "the root is no row";
}

TEST_F(TstDBTreeTest, MutualExpansionAndNodeImages)
{
    addDepartments({"1:-", "2:1", "3:1", "4:2", "5:3"});
    m_tree->zncOptions |= TTreeOption::stMutexExpand;
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    // Four identical icons, so only the image indexes are checked, not the pictures.
    m_tree->setImages({QIcon(pixmap), QIcon(pixmap), QIcon(pixmap), QIcon(pixmap)});
    m_bm->open();
    node("1")->setExpanded(true);
    node("2")->setExpanded(true);
    node("3")->setExpanded(true);
    EXPECT_FALSE(node("2")->isExpanded()) << "expanding 3 collapsed its sibling";
    EXPECT_TRUE(node("1")->isExpanded());
    struct Case
    {
        const char *key;
        int image;
        int selected;
    };
    // Expected pairs as given: expanded 3 gives 0 and 0, collapsed 2 gives 1 and 0, leaf 4 gives 2
    // and 3.
    for (const Case &c : {Case{"3", 0, 0}, Case{"2", 1, 0}, Case{"4", 2, 3}}) {
        EXPECT_EQ(TstDBTree::ImageIndexOf(node(c.key)), c.image) << c.key;
        EXPECT_EQ(TstDBTree::SelectedImageIndexOf(node(c.key)), c.selected) << c.key;
    }
    // The owner's rule has the last word.
    m_tree->OnGetImageIndex = [](TstDBTree &, QTreeWidgetItem *, int &image) { image = 7; };
    // Expanding node 2 recomputes its image, and the callback's value 7 replaces the computed one.
    node("2")->setExpanded(true);
    EXPECT_EQ(TstDBTree::ImageIndexOf(node("2")), 7);
}

TEST_F(TstDBTreeTest, OwnerDataTravelsWithTheNode)
{
    addDepartments({"1:-", "2:1"});
    // Runs while the dataset is on the row being added, so reading MC here stores that row's name
    // in the node's record.
    m_tree->OnAddData = [this](TstDBTree &, QVariant &data) {
        data = QString::fromStdString(m_bm->fieldByName("MC").asString());
    };
    m_bm->open();
    ASSERT_NE(m_tree->NodeRecord(node("2")), nullptr);
    EXPECT_EQ(m_tree->NodeRecord(node("2"))->Data.toString(), "D2");
    // The root node has no record, since it stands for no row.
    EXPECT_EQ(m_tree->NodeRecord(m_tree->RootNode()), nullptr);
    EXPECT_EQ(m_tree->NodeRecord(node("2"))->UpKey, "1");
}

} // namespace
