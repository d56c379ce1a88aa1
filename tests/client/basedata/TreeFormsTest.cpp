/*
 * Tests the tree-and-list base-data windows: departments, regions and the category tree, plus the
 * parent pickers. Each test runs against a real server through LoginTestBase, which is connected
 * to account set 001. The BM (and later Pub_Project) rows are reset to a known tree before each
 * test. The helpers open a form, select tree nodes the way a click would, and read fields of the
 * form's dataset. They also read stored values back with SQL and fetch the last text recorded by
 * MessageScript. The tests drive the form's QActions and check messages, edit state, tree shape
 * and the rows in the database.
 */
#include "client/basedata/TDepartFrm.h"
#include "client/basedata/TPub_ProjectFrm.h"
#include "client/basedata/TfrmDq.h"
#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DataSource.h"
#include "client/dbwidgets/DbButtonEdit.h"
#include "client/dbwidgets/DbEdit.h"
#include "client/dbwidgets/TstDBTree.h"
#include "client/forms/TSearchItemTypeFrm.h"
#include "client/widgets/MessageScript.h"
#include "client/widgets/ModalFormScript.h"
#include "client/widgets/ModalForms.h"
#include "tests/client/QStringPrinter.h"
#include "tests/client/session/LoginTestBase.h"

#include <QAction>
#include <QTabWidget>
#include <QTest>

#include <memory>

using namespace ko;
using namespace ko::client;

namespace {

/// A real server with departments 1 (the root row), 2 and 7 under it and 3 under 2; the data
/// module connected to account set 001 and message boxes answered by a script.
class TreeFormsTest : public test::LoginTestBase
{
protected:
    void SetUp() override
    {
        LoginTestBase::SetUp();
        // ConnectAct returning 0 counts as a successful connection; any other value stops the
        // test.
        ASSERT_EQ(m_data->ConnectAct(0, "001"), 0);
        m_messages = std::make_unique<MessageScript>();
        // BM is emptied first so that every test starts from exactly these four rows: 1 at the
        // top, 2 and 7 under it, and 3 under 2.
        exec("delete from BM");
        exec("insert into BM(ID,ParentCode,MC,ZT) values(1,null,'总公司',false)");
        exec("insert into BM(ID,ParentCode,MC,ZT) values(2,1,'销售部',false)");
        exec("insert into BM(ID,ParentCode,MC,ZT) values(7,1,'财务部',false)");
        exec("insert into BM(ID,ParentCode,MC,ZT) values(3,2,'销售一组',false)");
    }

    void TearDown() override
    {
        // The message script is dropped before the base fixture tears down the connection.
        m_messages.reset();
        LoginTestBase::TearDown();
    }

    template<typename Form>
    std::unique_ptr<Form> open(const QString &hint = {})
    {
        auto form = std::make_unique<Form>();
        // The hint is set before show(). TPub_ProjectFrm opened with "kh" is expected to expand
        // only the customer group.
        SetFormHint(form.get(), hint);
        form->show();
        return form;
    }

    static ClientDataSet &rows(TTreeModelFrm &form) { return *form.dsMast->dataSet(); }
    static Field &field(TTreeModelFrm &form, const char *name)
    {
        return rows(form).fieldByName(name);
    }

    /// Selects the node with that key, as a click on it does.
    template<typename Form>
    static void select(Form &form, const QString &key)
    {
        // An empty key stands for the root node ("全部"); any other key is looked up as a row key.
        // The ASSERT only returns from this helper, not from the test.
        QTreeWidgetItem *node
                = key.isEmpty() ? form.stDBTree1->RootNode() : form.stDBTree1->FindNode(key);
        ASSERT_NE(node, nullptr) << key.toStdString();
        form.stDBTree1->setCurrentItem(node);
    }

    static QString parentOf(TTreeModelFrm &form, const QString &key)
    {
        QTreeWidgetItem *node = form.stDBTree1->FindNode(key);
        return node ? form.stDBTree1->NodeKey(node->parent()) : QString("<none>");
    }

    std::string stored(const std::string &sql)
    {
        const auto rs = query(sql);
        return rs.rows.empty() ? std::string("<none>") : rs.rows[0][0].toText();
    }

    QString lastMessage() const
    {
        // Gives the text of the most recent message box, or an empty text when none has been
        // shown.
        return m_messages->shown().empty() ? QString() : m_messages->shown().back().text;
    }

    std::unique_ptr<MessageScript> m_messages;
};

TEST_F(TreeFormsTest, ANewDepartmentIsNumberedAndSavedUnderTheSelectedNode)
{
    auto form = open<TDepartFrm>();
    EXPECT_EQ(form->windowTitle(), "部门资料");
    EXPECT_EQ(parentOf(*form, "3"), "2");
    EXPECT_EQ(form->stDBTree1->RootNode()->text(0), "全部");
    select(*form, "2");
    form->acInsert->trigger();
    // Inserting switches the page control to the detail tab TabSheetZL.
    EXPECT_EQ(form->RzPageTree->currentWidget(), form->TabSheetZL);
    EXPECT_EQ(field(*form, "ID").asInteger(), 8) << "rows 1, 2, 3 and 7: the next is 8";
    EXPECT_EQ(field(*form, "ParentCode").asString(), "2");
    EXPECT_EQ(field(*form, "ParentName").asString(), "销售部");
    EXPECT_FALSE(field(*form, "ZT").asBoolean());
    EXPECT_TRUE(form->acSave->isEnabled());
    EXPECT_FALSE(form->acInsert->isEnabled());
    EXPECT_FALSE(form->acPrior->isEnabled()) << "no moving on from a row being edited";
    QTest::keyClicks(form->edName, "Sales 2");
    form->acSave->trigger();
    EXPECT_EQ(stored("select MC from BM where ID = 8 and ParentCode = 2"), "Sales 2");
    EXPECT_EQ(parentOf(*form, "8"), "2") << "the tree follows without a rebuild";
    EXPECT_TRUE(form->acInsert->isEnabled());

    // Under the root the new row has no parent.
    select(*form, "");
    // The next number is 9, one above the 8 just saved.
    form->acInsert->trigger();
    EXPECT_TRUE(field(*form, "ParentCode").isNull());
    field(*form, "MC").setAsString("分公司");
    form->acSave->trigger();
    EXPECT_EQ(stored("select count(*) from BM where ID = 9 and ParentCode is null"), "1");
}

TEST_F(TreeFormsTest, AnEmptyTableStartsAtOne)
{
    // BM is emptied before the form opens and DQ right after, so both tables are empty when the
    // insert picks its number.
    exec("delete from BM");
    auto form = open<TfrmDq>();
    exec("delete from DQ");
    form->acInsert->trigger();
    EXPECT_EQ(field(*form, "ID").asInteger(), 1);
}

TEST_F(TreeFormsTest, RequiredFieldsAndNumberClashesKeepTheRowInEdit)
{
    auto form = open<TDepartFrm>();
    select(*form, "2");
    form->acInsert->trigger();
    // Saving with no name shows the message naming the field and leaves the row in edit.
    form->acSave->trigger();
    EXPECT_EQ(lastMessage(), "字段 [部门名称] 不能为空！");
    EXPECT_TRUE(rows(*form).editing());
    field(*form, "MC").setAsString("重复");
    // ID 7 already belongs to another row, so the clash message is expected.
    field(*form, "ID").setAsString("7");
    form->acSave->trigger();
    EXPECT_EQ(lastMessage(), "已有同名类型代码，请重新设置部门代码");
    EXPECT_TRUE(rows(*form).editing());
    form->asCancelDS->trigger();
    // After the cancel only the four seeded rows remain.
    EXPECT_EQ(stored("select count(*) from BM"), "4");

    // An edit that keeps its number passes; one that takes another's is refused.
    select(*form, "7");
    rows(*form).edit();
    field(*form, "MC").setAsString("财务中心");
    form->acSave->trigger();
    EXPECT_EQ(stored("select MC from BM where ID = 7"), "财务中心");
    rows(*form).edit();
    field(*form, "ID").setAsString("2");
    form->acSave->trigger();
    EXPECT_EQ(lastMessage(), "已有同名类型代码，请重新设置部门代码");
    form->asCancelDS->trigger();
    EXPECT_EQ(stored("select count(*) from BM where ID = 7"), "1");
}

TEST_F(TreeFormsTest, AKeyChangesOnlyWhenNothingRefersToTheOldKey)
{
    // The employee works in department 3, so 3's key is in use; 2 is in use through its child 3.
    exec("insert into YG(ID,BH,XM,BMID) values(1,'0001','张三',3)");
    auto form = open<TDepartFrm>();
    struct Case
    {
        const char *key;
        const char *newKey;
        bool refused;
    };
    // 2 has a child, 3 an employee, 7 nothing.
    for (const Case &c : {Case{"2", "20", true}, Case{"3", "30", true}, Case{"7", "70", false}}) {
        select(*form, c.key);
        rows(*form).edit();
        field(*form, "ID").setAsString(c.newKey);
        const std::size_t before = m_messages->shown().size();
        form->acSave->trigger();
        EXPECT_EQ(m_messages->shown().size() > before, c.refused) << c.key;
        // A refused save puts the old key back into the field. An accepted one keeps the new key.
        EXPECT_EQ(field(*form, "ID").asString(), c.refused ? c.key : c.newKey) << c.key;
        form->asCancelDS->trigger();
        // Whichever key the row ends up with exists exactly once in BM.
        EXPECT_EQ(stored("select count(*) from BM where ID = "
                         + std::string(c.refused ? c.key : c.newKey)),
                  "1");
    }
    EXPECT_NE(form->stDBTree1->FindNode("70"), nullptr) << "the re-keyed node is found";
    EXPECT_EQ(form->stDBTree1->FindNode("7"), nullptr);
}

TEST_F(TreeFormsTest, DeleteRules)
{
    // Department 7 gets an employee and 9 is added as a leaf with nothing under it, so 9 is the
    // only row that can be deleted.
    exec("insert into YG(ID,BH,XM,BMID) values(1,'0001','张三',7)");
    exec("insert into BM(ID,ParentCode,MC,ZT) values(9,1,'后勤部',false)");
    auto form = open<TDepartFrm>();
    struct Case
    {
        const char *key;
        const char *message;
    };
    // Row 1 is the top row, the one with a null parent. It is refused as the root, and row 2 is
    // refused because it has a child.
    for (const Case &c : {Case{"1", "根节点不能删除！"}, Case{"2", "存在子节点，不能删除！"}}) {
        select(*form, c.key);
        form->acDelete->trigger();
        EXPECT_EQ(lastMessage(), c.message);
    }
    select(*form, "7");
    form->acDelete->trigger();
    EXPECT_EQ(stored("select count(*) from BM where ID = 7"), "1") << "an employee works there";
    // Declined, then accepted.
    select(*form, "9");
    // The No answer leaves the confirmation question shown and the row in place. The Yes answer
    // below deletes it.
    m_messages->answer(MessageAnswer::No);
    form->acDelete->trigger();
    EXPECT_EQ(lastMessage(), "确定要删除吗?");
    EXPECT_EQ(stored("select count(*) from BM where ID = 9"), "1");
    m_messages->answer(MessageAnswer::Yes);
    form->acDelete->trigger();
    EXPECT_EQ(stored("select count(*) from BM where ID = 9"), "0");
    EXPECT_EQ(form->stDBTree1->FindNode("9"), nullptr);
    // After the delete the dataset has no pending changes left.
    EXPECT_EQ(rows(*form).changeCount(), 0);
}

TEST_F(TreeFormsTest, TheTreeHoldsStillWhileARowIsEdited)
{
    auto form = open<TDepartFrm>();
    select(*form, "2");
    // Selecting a node moves the list to that row.
    EXPECT_EQ(field(*form, "ID").asString(), "2") << "a click moves the list";
    rows(*form).edit();
    field(*form, "MC").setAsString("改名");
    // The tree is clicked while the row is being edited. The refusal message is expected, and both
    // the tree and the list stay on row 2.
    form->stDBTree1->setCurrentItem(form->stDBTree1->FindNode("7"));
    EXPECT_EQ(lastMessage(), "数据处于编辑状态，不能移动节点！");
    EXPECT_EQ(form->stDBTree1->NodeKey(form->stDBTree1->currentItem()), "2");
    EXPECT_EQ(field(*form, "ID").asString(), "2");
    EXPECT_FALSE(form->acNext->isEnabled());
    form->asCancelDS->trigger();
    // Once the edit is cancelled, at least one of next and prior is enabled again.
    EXPECT_TRUE(form->acNext->isEnabled() || form->acPrior->isEnabled());
    // The list moves the tree along.
    rows(*form).first();
    EXPECT_EQ(form->stDBTree1->NodeKey(form->stDBTree1->currentItem()),
              QString::fromStdString(field(*form, "ID").asString()));
}

TEST_F(TreeFormsTest, LeavingWithAnEditAsks)
{
    auto form = open<TDepartFrm>();
    select(*form, "7");
    rows(*form).edit();
    field(*form, "MC").setAsString("财务中心");
    m_messages->answer(MessageAnswer::No);
    // reject() with an open edit asks the question first. The No answer keeps the window open.
    form->reject();
    EXPECT_TRUE(form->isVisible()) << "No keeps the window";
    EXPECT_EQ(lastMessage(), "确定要退出吗?");
    m_messages->answer(MessageAnswer::Yes);
    form->close();
    EXPECT_FALSE(form->isVisible());
    // The Yes answer closes the window and saves the edit; it does not throw it away.
    EXPECT_EQ(stored("select MC from BM where ID = 7"), "财务中心");
}

TEST_F(TreeFormsTest, TheParentPickerRefusesTheRowsOwnSubtree)
{
    auto form = open<TDepartFrm>();
    select(*form, "2");
    struct Case
    {
        const char *chosen;
        const char *message; // null: accepted
    };
    for (const Case &c : {Case{"2", "不能选择自己作为上级节点！"},
                          Case{"3", "不能选择自己的下级节点作为上级节点！"}, Case{"", nullptr}}) {
        // The script takes each case by reference, and the case stays alive while pickParent()
        // runs. The dialog is cast to TSearchModalFrm, then the case's node is chosen and OK is
        // pressed.
        ModalFormScript script([&](QDialog &dialog) {
            auto &picker = dynamic_cast<TSearchModalFrm &>(dialog);
            EXPECT_EQ(picker.windowTitle(), "选择上级部门");
            select(picker, c.chosen);
            picker.btnOkClick();
        });
        const std::size_t before = m_messages->shown().size();
        form->pickParent();
        if (c.message) {
            EXPECT_EQ(lastMessage(), c.message) << c.chosen;
            // After a refused choice the row is not left in edit.
            EXPECT_FALSE(rows(*form).editing()) << c.chosen;
        } else {
            EXPECT_EQ(m_messages->shown().size(), before);
            // Choosing the root is accepted silently and clears ParentCode.
            EXPECT_TRUE(field(*form, "ParentCode").isNull()) << "the root makes the row top-level";
        }
    }
    // Saving stores row 2 with a null parent, and the tree then shows it directly under the root.
    form->acSave->trigger();
    EXPECT_EQ(stored("select count(*) from BM where ID = 2 and ParentCode is null"), "1");
    EXPECT_EQ(parentOf(*form, "2"), "");
}

TEST_F(TreeFormsTest, FilterAndFindWorkOnTheList)
{
    auto form = open<TDepartFrm>();
    // The script does nothing to the dialogs; it only records their names in the order acAll and
    // acSearch open them.
    ModalFormScript script([](QDialog &) {});
    form->acAll->trigger();
    form->acSearch->trigger();
    EXPECT_EQ(script.shown(), (std::vector<QString>{"KingFilter", "frmFindPublic"}));
}

TEST_F(TreeFormsTest, ThePickerWithoutAnOwnRowRefusesTheRoot)
{
    TSearchItemTypeFrm picker;
    // The empty second argument means there is no own row. Only the root "全部" is refused, with its
    // own message.
    picker.SetSearchType("DEPART", {});
    picker.show();
    select(picker, "");
    picker.btnOkClick();
    EXPECT_EQ(lastMessage(), "不能选择【全部】节点！");
    select(picker, "7");
    picker.btnOkClick();
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    // Accepting fills ChosenKey and ChosenName from the chosen node.
    EXPECT_EQ(picker.ChosenKey, "7");
    EXPECT_EQ(picker.ChosenName, "财务部");
}

/// The categories: groups, categories and their values.
class CategoryFormTest : public TreeFormsTest
{
protected:
    void SetUp() override
    {
        TreeFormsTest::SetUp();
        // Pub_Project gets a fresh tree: groups 1 and 2 at the top, category 3 under 1, category 4
        // under 2, and value 5 under category 3.
        exec("delete from Pub_Project");
        exec("insert into Pub_Project(ItemType,TypeName,ParentCode) values(1,'客户管理',null)");
        exec("insert into Pub_Project(ItemType,TypeName,ParentCode) values(2,'人事管理',null)");
        exec("insert into Pub_Project(ItemType,TypeName,ParentCode) values(3,'客户来源',1)");
        exec("insert into Pub_Project(ItemType,TypeName,ParentCode) values(4,'学历',2)");
        exec("insert into Pub_Project(ItemType,TypeName,ParentCode) values(5,'电话',3)");
    }
};

TEST_F(CategoryFormTest, TheCustomerHintOpensOnlyTheCustomerGroup)
{
    auto form = open<TPub_ProjectFrm>("kh");
    // The hint leaves the root as the current node and expands group 1 only.
    EXPECT_EQ(form->stDBTree1->currentItem(), form->stDBTree1->RootNode());
    EXPECT_TRUE(form->stDBTree1->FindNode("1")->isExpanded());
    EXPECT_FALSE(form->stDBTree1->FindNode("2")->isExpanded());
}

TEST_F(CategoryFormTest, ValuesAreAddedUnderACategoryAndNamedOnce)
{
    auto form = open<TPub_ProjectFrm>();
    // The root, a group and a value are all refused as places to insert; only a category accepts
    // new rows.
    for (const char *notCategory : {"", "1", "5"}) {
        select(*form, notCategory);
        form->acInsert->trigger();
        EXPECT_EQ(lastMessage(), "请先在左边选择基本信息类别！") << notCategory;
        EXPECT_FALSE(rows(*form).editing());
    }
    select(*form, "3");
    form->acInsert->trigger();
    // The new value gets ItemType 6, one above the highest existing ItemType, 5.
    EXPECT_EQ(field(*form, "ItemType").asInteger(), 6);
    field(*form, "TypeName").setAsString("电话");
    form->acSave->trigger();
    // "电话" already exists under category 3, so the duplicate-name message is expected.
    EXPECT_EQ(lastMessage(), "已有同名，请重新设置名称");
    // A name with inner quotes is expected to be stored exactly as typed.
    field(*form, "TypeName").setAsString("O'Brien's shop");
    form->acSave->trigger();
    EXPECT_EQ(stored("select TypeName from Pub_Project where ItemType = 6 and ParentCode = 3"),
              "O'Brien's shop");
    // Saving a row under its own name passes the check.
    rows(*form).edit();
    field(*form, "S1").setAsString("x");
    form->acSave->trigger();
    EXPECT_FALSE(rows(*form).editing());
    EXPECT_EQ(stored("select S1 from Pub_Project where ItemType = 6"), "x");
    // Categories stay.
    select(*form, "3");
    form->acDelete->trigger();
    // Deleting a category is refused with its own message.
    EXPECT_EQ(lastMessage(), "不能删除基本信息类别！");
}

} // namespace
