/*
 * Drives the shared list window (TfrmComJbzl) and its wider variant through their visible
 * behaviour against a real server that holds three customers. Each test builds a list and shows it
 * modally through run(), which hands the shown window to a callback. It then checks widgets, the
 * messages captured by MessageScript, and the server's rows afterwards. TestList and
 * TestCustomerEdit set up the list and edit window as a descendant form would, binding both to the
 * data module's "sKh" source. ListExportTest adds a save-dialog hook that writes exports into a
 * temporary folder so the files can be read back, and nested ModalFormScript objects catch windows
 * the list opens itself.
 */
#include "client/forms/TfrmComJbzl.h"
#include "client/forms/TfrmComLbzl.h"

#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DataSource.h"
#include "client/dbwidgets/DbEdit.h"
#include "client/dbwidgets/DbGrid.h"
#include "client/dbwidgets/DbGridColumn.h"
#include "client/dbwidgets/DbGridFooter.h"
#include "client/export/GridExport.h"
#include "client/forms/TfrmComEdit.h"
#include "client/session/Dm.h"
#include "client/session/Global.h"
#include "client/widgets/MainGeometry.h"
#include "client/widgets/MessageScript.h"
#include "client/widgets/ModalFormScript.h"
#include "client/widgets/ModalForms.h"
#include "db/SqliteEngine.h"
#include "tests/client/QStringPrinter.h"
#include "tests/support/ServerFixture.h"
#include "tests/support/TempDir.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

using namespace ko;
using namespace ko::client;

namespace {

/// The customer rows as a small edit window edits them: number and short name.
class TestCustomerEdit : public TfrmComEdit
{
public:
    // The ID edit of the base window shows BH and the added Name edit shows MC, both from the
    // "sKh" source the list's grid uses, so an edit opened in mode M can be checked against the
    // current list row.
    explicit TestCustomerEdit(QWidget *parent)
        : TfrmComEdit(parent)
    {
        setObjectName("frmTestCustomerEdit");
        TableName = "KH";
        RzDBEdit_ID->bind(&Data().dataSource("sKh"), "BH");
        Name = new DbEdit(TabSheet_JBXX);
        Name->setObjectName("RzDBEdit_Name");
        Name->setGeometry(72, 44, 200, 22);
        Name->bind(&Data().dataSource("sKh"), "MC");
    }
    // Parented to TabSheet_JBXX; the edit test reads it to see which row an M edit opened on.
    DbEdit *Name;
};

/// A list of customers as a descendant builds one: the grid bound to the customer list, five
/// columns, the edit window above, delete and totals shown.
class TestList : public TfrmComJbzl
{
public:
    // The column indexes the tests use follow this order: 0 BH, 1 MC, 2 XYED, 3 QMJE, 4 ID. aDel
    // and aTotal are made visible because the delete and totals tests trigger them.
    explicit TestList(const QString &caption)
    {
        setObjectName("frmTestList");
        setWindowTitle(caption);
        DBGrid1->setDataSource(&Data().dataSource("sKh"));
        DBGrid1->addColumn("BH", "编号", 60);
        DBGrid1->addColumn("MC", "简称", 100);
        DBGrid1->addColumn("XYED", "信用额度", 90);
        DBGrid1->addColumn("QMJE", "应收金额", 90);
        DBGrid1->addColumn("ID", "序号", 50);
        SqlText = "select * from KH order by ID";
        TableName = "KH";
        aDel->setVisible(true);
        aTotal->setVisible(true);
    }
    // Mode of the last edit window the list asked for.
    QString modeSeen;
    std::function<void(TfrmComEdit &)> inEdit;

    // Creates the edit window before the base class runs, so the base LoadEditForm finds EditForm
    // already set; the edit test shows EditForm is null again once the list action returns.
    void LoadEditForm(const QString &mode) override
    {
        modeSeen = mode;
        EditForm = new TestCustomerEdit(this);
        TfrmComJbzl::LoadEditForm(mode);
    }
    using TfrmComJbzl::FormKeyDown;
};

/// A real server with three customers (IDs 1, 2 and 41), the data module and the session.
class ListFormTest : public test::ServerFixture
{
protected:
    // The data module connects to the fixture's server before ConnectAct opens account "001",
    // whose database file the delete test also opens directly. Customer 41 gets a null XYED, so
    // sums over XYED cover two rows: 1000.5 + 250 = 1250.5.
    void SetUp() override
    {
        ServerFixture::SetUp();
        m_data = std::make_unique<TData>();
        m_data->cn().connect("127.0.0.1", m_server->port());
        ASSERT_EQ(m_data->ConnectAct(0, "001"), 0);
        m_global = std::make_unique<TGlobal>();
        exec("delete from KH");
        exec("insert into KH(ID,BH,MC,QC,DQID,XYED,QMJE) "
             "values(1,'0001','甲','甲公司',1,1000.5,20)");
        exec("insert into KH(ID,BH,MC,QC,DQID,XYED,QMJE) values(2,'0002','乙','乙公司',1,250,"
             "1234.25)");
        exec("insert into KH(ID,BH,MC,QC,DQID,XYED,QMJE) values(41,'0041','丙','丙公司',2,null,"
             "3)");
        m_messages = std::make_unique<MessageScript>();
    }
    void TearDown() override
    {
        // Clears the export save-dialog hook a ListExportTest may have set, so a later test does
        // not write into a folder that is gone; the data module is released before the server it
        // is connected to.
        TGridExport::SetSaveDialog({});
        m_messages.reset();
        m_global.reset();
        m_data.reset();
        ServerFixture::TearDown();
    }

    ClientDataSet &kh() { return m_data->Kh(); }

    /// Shows `list` modally as an opener does (with `hint`) and runs `act` in it once it is on
    /// screen.
    static bool run(TfrmComJbzl &list, const std::function<void(TfrmComJbzl &)> &act,
                    const QString &hint = {})
    {
        // The callback fires for each modal window shown while the script lives; comparing
        // addresses keeps act from running again for edit or filter windows the list opens itself.
        ModalFormScript script([&](QDialog &shown) {
            if (&shown == &list)
                act(list);
        });
        // An empty hint leaves the caption as set; a non-empty one replaces it, as the hint test
        // checks.
        SetFormHint(&list, hint);
        return ExecModalForm(list);
    }

    // First column of each result row as text, for comparing server contents with the list's IDs.
    std::vector<std::string> column(const std::string &sql)
    {
        std::vector<std::string> out;
        for (const auto &row : query(sql).rows)
            out.push_back(row.at(0).toText());
        return out;
    }

    // Reads ID from each loaded visible row, 1-based, through a Peek on that row, giving the
    // list's current order for checks after sorts and deletes.
    static std::vector<std::string> listIds(ClientDataSet &ds)
    {
        std::vector<std::string> ids;
        for (int row = 1; row <= ds.loadedVisibleCount(); ++row) {
            ClientDataSet::Peek peek(ds, row);
            ids.push_back(ds.fieldByName("ID").asString());
        }
        return ids;
    }

    std::unique_ptr<TData> m_data;
    std::unique_ptr<TGlobal> m_global;
    std::unique_ptr<MessageScript> m_messages;
};

// Each case shows a plain list under one caption and checks which parts appear. With columns MC
// and QMJE, footer cell 1 is the QMJE sum 20 + 1234.25 + 3 = 1257.25, written with a thousands
// separator, and cell 0 holds the label.
TEST_F(ListFormTest, TheCaptionDecidesWhatTheWindowShows)
{
    struct Case
    {
        const char *caption;
        bool emptyTable;
        bool header;    // Panel1 and the status tabs
        bool tree;      // PanelLeft
        bool baseData;  // delete button, SQL text export, 编辑
        bool footer;    // the JE column sums
        bool warnTable; // the message about the missing table name
    };
    // The two cases with the same caption differ only by an empty TableName, which leaves the
    // layout as it is but adds the table-name warning.
    const Case cases[] = {
            {"客户登记", false, true, false, false, true, false},
            {"客户资料", false, false, false, true, false, false},
            {"客户资料", true, false, false, true, false, true},
            {"选择客户", true, false, false, true, true, true},
            {"员工登记", false, true, true, false, true, false},
            {"人事资料", false, false, true, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption + std::string(c.emptyTable ? " without table" : ""));
        TfrmComJbzl list;
        list.setWindowTitle(QString::fromUtf8(c.caption));
        list.DBGrid1->setDataSource(&m_data->dataSource("sKh"));
        list.DBGrid1->addColumn("MC", "简称", 100);
        list.DBGrid1->addColumn("QMJE", "应收金额", 90);
        list.TableName = c.emptyTable ? "" : "KH";
        // A fresh script per case, so each case's warning list starts empty.
        MessageScript messages;
        run(list, [&](TfrmComJbzl &l) {
            EXPECT_EQ(l.Panel1->isVisible(), c.header);
            EXPECT_EQ(l.TabStatus->isVisible(), c.header);
            EXPECT_EQ(l.PanelLeft->isVisible(), c.tree);
            EXPECT_EQ(l.btnDel->isVisible(), c.baseData);
            EXPECT_EQ(l.pmnText->isVisible(), c.baseData);
            EXPECT_EQ(l.btnModify->text(), c.baseData ? "编辑" : "打开");
            EXPECT_EQ(l.DBGrid1->footerVisible(), c.footer);
            if (c.footer) {
                l.DBGrid1->footer()->recompute();
                EXPECT_EQ(l.DBGrid1->footer()->text(0), "合计");
                EXPECT_EQ(l.DBGrid1->footer()->text(1), "1,257.25");
            }
            EXPECT_EQ(l.Label1->text(), QString::fromUtf8(c.caption));
            // The list opens its data set when shown, even though no SqlText is set here.
            EXPECT_TRUE(l.ListDataSet && l.ListDataSet->isOpen());
        });
        const std::vector<QString> expected
                = c.warnTable
                          ? std::vector<QString>{"没有指定数据表的名称,数据不能导出为文本文件！"}
                          : std::vector<QString>{};
        EXPECT_EQ(messages.texts(), expected);
    }
}

// A hint from the opener replaces the caption set in the constructor. A list whose grid has no
// data source leaves ListDataSet null, disables aModify and shows exactly one notice with its own
// caption.
TEST_F(ListFormTest, TheHintBecomesTheCaptionAndAGridWithoutDataSetIsSaid)
{
    TestList list("客户登记");
    run(
            list, [](TfrmComJbzl &l) { EXPECT_EQ(l.windowTitle(), "折扣等级"); }, "折扣等级");

    TfrmComJbzl bare;
    run(bare, [](TfrmComJbzl &l) {
        EXPECT_EQ(l.ListDataSet, nullptr);
        EXPECT_FALSE(l.aModify->isEnabled());
    });
    ASSERT_EQ(m_messages->shown().size(), 1u);
    EXPECT_EQ(m_messages->shown()[0].text, "没有设置数据集！");
    EXPECT_EQ(m_messages->shown()[0].caption, "提示");
}

TEST_F(ListFormTest, TheListWindowOpensAtTheMainWindowsProportions)
{
    // The main window's geometry is a shared global, saved and restored so other tests see the
    // usual sizes.
    const TMainGeometry saved = MainGeometry();
    MainGeometry() = TMainGeometry::FromSizes(1107, 661, 1099, 600);
    TestList list("客户登记");
    run(list, [](TfrmComJbzl &l) {
        // Worked through: width 1099 - 137 = 962, height 600 - 85 = 515, x 553 - 481 = 72, with y
        // fixed at 61.
        EXPECT_EQ(l.size(), QSize(1099 - 1099 / 8, 600 - 600 / 7));
        EXPECT_EQ(l.pos(), QPoint(1107 / 2 - (1099 - 1099 / 8) / 2, 61));
    });
    MainGeometry() = saved;
}

// A trigger written straight into the account's database file makes the server abort any delete of
// ID 2 with a known text. The cases share the server in order: case 1 answers No and keeps all
// three, case 2 deletes 41, and case 3 tries 2 against the trigger, so both later cases expect 1
// and 2 left.
TEST_F(ListFormTest, DeleteAsksAndTheServerKeepsWhatItRefuses)
{
    // The server refuses to delete customer 2.
    db::SqliteEngine(db::SqliteOptions{m_dir.path() + "data/001/KoData.mdb"})
            .execute("create trigger KeepTwo before delete on KH when old.ID = 2 begin "
                     "select raise(abort, '客户2有往来记录'); end",
                     {});
    struct Case
    {
        int id;
        MessageAnswer answer;
        std::vector<std::string> left;
        QString lastMessage;
    };
    const Case cases[] = {
            {41, MessageAnswer::No, {"1", "2", "41"}, "确定要删除此项资料吗?"},
            {41, MessageAnswer::Yes, {"1", "2"}, "确定要删除此项资料吗?"},
            {2, MessageAnswer::Yes, {"1", "2"}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        TestList list("客户登记");
        MessageScript messages;
        messages.answer(c.answer);
        run(list, [&](TfrmComJbzl &l) {
            // locate makes the case's row current so aDel acts on it.
            ASSERT_TRUE(l.ListDataSet->locate("ID", {Value(std::int64_t(c.id))}));
            l.aDel->trigger();
            EXPECT_EQ(listIds(*l.ListDataSet), c.left);
            // No pending change is left in the list after either a refusal or a success, which the
            // save after the loop relies on.
            EXPECT_EQ(l.ListDataSet->changeCount(), 0);
        });
        EXPECT_EQ(column("select ID from KH order by ID"), c.left);
        ASSERT_FALSE(messages.shown().empty());
        EXPECT_EQ(messages.shown()[0].text, "确定要删除此项资料吗?");
        EXPECT_EQ(messages.shown()[0].defaultAnswer, MessageAnswer::No);
        // An empty lastMessage marks the refused case, where the server's error follows the
        // question as a second message.
        if (c.lastMessage.isEmpty()) {
            ASSERT_EQ(messages.shown().size(), 2u);
            EXPECT_TRUE(messages.shown()[1].text.contains("客户2有往来记录"))
                    << messages.shown()[1].text.toStdString();
        } else {
            EXPECT_EQ(messages.shown().size(), 1u);
        }
    }
    // The refused delete is not sent again by the next save of the list.
    kh().setCommandText("select * from KH order by ID");
    kh().open();
    ASSERT_TRUE(kh().locate("ID", {Value(std::int64_t(1))}));
    kh().edit();
    kh().fieldByName("MC").setAsString("甲改");
    kh().post();
    EXPECT_EQ(kh().applyUpdates(0), 0);
    EXPECT_EQ(column("select ID from KH order by ID"), (std::vector<std::string>{"1", "2"}));
}

// With no rows aDel starts disabled; enabling it by hand reaches the handler, which answers with a
// notice instead of the delete question.
TEST_F(ListFormTest, DeleteOfAnEmptyListSaysSo)
{
    exec("delete from KH");
    TestList list("客户登记");
    run(list, [](TfrmComJbzl &l) {
        EXPECT_FALSE(l.aDel->isEnabled());
        l.aDel->setEnabled(true); // a key press reaching the handler all the same
        l.aDel->trigger();
    });
    ASSERT_EQ(m_messages->shown().size(), 1u);
    EXPECT_EQ(m_messages->shown()[0].text, "请选择网格内一条记录！");
    EXPECT_EQ(m_messages->shown()[0].caption, "资料删除");
}

TEST_F(ListFormTest, TotalsSumTheChosenColumnsInTheirFormats)
{
    struct Case
    {
        const char *totalFields;
        QString text;
    };
    // An empty TotalFields totals XYED (1000.5 + 250 + null = 1250.5), QMJE (20 + 1234.25 + 3 =
    // 1257.25) and ID (1 + 2 + 41 = 44). Names match regardless of case ("xyed"). An unknown name
    // or a trailing separator adds nothing, and a prefix such as "QM" matches no column.
    const Case cases[] = {
            {"",
             "总记录数 : 3\r\n\r\n信用额度 : 1,250.5\r\n\r\n应收金额 : 1,257.25\r\n\r\n序号 : 44"},
            {"xyed;QMJE", "总记录数 : 3\r\n\r\n信用额度 : 1,250.5\r\n\r\n应收金额 : 1,257.25"},
            {"QMJE", "总记录数 : 3\r\n\r\n应收金额 : 1,257.25"},
            {"EMPTY", "总记录数 : 3"},
            {"empty;", "总记录数 : 3"},
            {"QM", "总记录数 : 3"}, // whole names only
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.totalFields);
        TestList list("客户登记");
        list.TotalFields = c.totalFields;
        MessageScript messages;
        run(list, [&](TfrmComJbzl &l) {
            // Moving off the first row first shows that totalling puts the cursor back where it
            // was.
            l.ListDataSet->next();
            const int row = l.ListDataSet->recNo();
            l.aTotal->trigger();
            EXPECT_EQ(l.ListDataSet->recNo(), row);
        });
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].text, c.text);
        EXPECT_EQ(messages.shown()[0].caption, "资料统计");
    }
}

// Column 3 is QMJE: ascending 3, 20, 1234.25 gives IDs 41, 1, 2, and a second click reverses it.
// The sort leaves an index named after the field. Clicking column 1 (MC) sorts that column
// ascending and clears the marker on column 3.
TEST_F(ListFormTest, TitleClicksSortAscendingThenDescending)
{
    TestList list("客户登记");
    run(list, [&](TfrmComJbzl &l) {
        l.DBGrid1TitleClick(3);
        EXPECT_EQ(listIds(*l.ListDataSet), (std::vector<std::string>{"41", "1", "2"}));
        EXPECT_EQ(l.DBGrid1->column(3)->sortMarker(), DbGridColumn::SortMarker::Ascending);
        l.DBGrid1TitleClick(3);
        EXPECT_EQ(listIds(*l.ListDataSet), (std::vector<std::string>{"2", "1", "41"}));
        EXPECT_EQ(l.DBGrid1->column(3)->sortMarker(), DbGridColumn::SortMarker::Descending);
        EXPECT_TRUE(l.ListDataSet->hasIndex("iQMJE"));
        l.DBGrid1TitleClick(1);
        EXPECT_EQ(listIds(*l.ListDataSet), (std::vector<std::string>{"41", "2", "1"}));
        EXPECT_EQ(l.DBGrid1->column(3)->sortMarker(), DbGridColumn::SortMarker::None);
    });
}

// Handlers set on the module's data set before the list opens are kept aside while the list uses
// it: scrolling in the list reaches the list's dsAfterScroll, not the saved afterScroll. Closing
// the list closes the data set, drops ListDataSet and puts the saved handlers back, so the later
// append counts once in news and beforePost is set again.
TEST_F(ListFormTest, HandlersAreGivenBackAtClose)
{
    int news = 0, scrolls = 0;
    kh().events().onNewRecord = [&](ClientDataSet &) { ++news; };
    kh().events().afterScroll = [&](ClientDataSet &) { ++scrolls; };
    kh().events().beforePost = [](ClientDataSet &) {};
    {
        struct Watching : TestList
        {
            using TestList::TestList;
            int scrolled = 0;
            void dsAfterScroll(ClientDataSet &) override { ++scrolled; }
        } list("客户登记");
        run(list, [&](TfrmComJbzl &l) {
            l.ListDataSet->next();
            EXPECT_EQ(scrolls, 0);
        });
        EXPECT_GT(list.scrolled, 0);
        EXPECT_FALSE(kh().isOpen());
        EXPECT_EQ(list.ListDataSet, nullptr);
    }
    kh().open();
    kh().next();
    kh().append();
    kh().cancel();
    EXPECT_EQ(news, 1);
    EXPECT_GT(scrolls, 0);
    EXPECT_TRUE(bool(kh().events().beforePost));
}

TEST_F(ListFormTest, NewAndModifyGoThroughTheEditWindow)
{
    TestList list("客户登记");
    std::vector<QString> modes;
    run(list, [&](TfrmComJbzl &l) {
        auto &t = static_cast<TestList &>(l);
        // Created inside the list's callback, so it catches only the edit windows opened below and
        // not the list itself.
        ModalFormScript inner([&](QDialog &edit) {
            auto &e = static_cast<TestCustomerEdit &>(edit);
            modes.push_back(e.EditMode);
            if (e.EditMode == "M") {
                EXPECT_EQ(e.Name->text(), "乙");
            }
        });
        // Row 2 (MC of ID 2) becomes current, so aModify and the double click open in mode M
        // showing that name, while aNew opens in mode I.
        l.ListDataSet->next();
        l.aModify->trigger();
        l.aNew->trigger();
        l.DBGrid1DblClick();
        EXPECT_EQ(t.EditForm, nullptr);
    });
    EXPECT_EQ(modes, (std::vector<QString>{"M", "I", "M"}));
}

// The wider list keeps its list menu item checked when it is triggered again, and its buttons are
// at least ButtonWidth wide.
TEST_F(ListFormTest, TheWiderFormReadsEditAndAll)
{
    TfrmComLbzl list;
    list.setWindowTitle("会员等级");
    list.DBGrid1->setDataSource(&m_data->dataSource("sKh"));
    run(list, [](TfrmComJbzl &l) {
        auto &w = static_cast<TfrmComLbzl &>(l);
        EXPECT_EQ(w.btnModify->text(), "编辑");
        EXPECT_EQ(w.PanelControlHead->text(), "  所有");
        EXPECT_FALSE(w.btnList->isVisible());
        EXPECT_TRUE(w.mnuList->isChecked());
        w.mnuList->trigger();
        EXPECT_TRUE(w.mnuList->isChecked());
        EXPECT_GE(w.btnNew->width(), TfrmComLbzl::ButtonWidth);
    });
}

} // namespace

/// The list's exports write files into a folder of the test, named as the save dialog answers.
class ListExportTest : public ListFormTest
{
protected:
    /// The save dialog answers `name` (in the test's folder) and the file type `filter`.
    void answerSave(const QString &name, const QString &filter)
    {
        // Records what the export offered, the proposed name and the filters, and answers as a
        // user would: an empty name cancels by returning false, otherwise the name is placed in
        // the test's temp folder and the filter becomes the chosen file type.
        TGridExport::SetSaveDialog([this, name, filter](QWidget *, const QString &proposed,
                                                        const QStringList &filters,
                                                        QString &fileName, QString &chosen) {
            m_proposed = proposed;
            m_filters = filters;
            fileName = name.isEmpty() ? QString() : QString::fromStdString(m_files.path()) + name;
            chosen = filter;
            return !name.isEmpty();
        });
    }
    // Joins the name the same way the hook does, so tests look where the export wrote.
    QString path(const QString &name) const
    {
        return QString::fromStdString(m_files.path()) + name;
    }
    static QStringList lines(const QString &file)
    {
        QFile f(file);
        // A missing file yields the single line "<missing>", so size checks fail with a readable
        // message instead of an empty list.
        if (!f.open(QIODevice::ReadOnly))
            return {"<missing>"};
        // Splits on CRLF and drops empty lines, so a trailing line break adds nothing.
        return QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
    }

    // Temp folder holding the exported files; m_proposed and m_filters keep what the last save
    // dialog was given.
    test::TempDir m_files;
    QString m_proposed;
    QStringList m_filters;
};

TEST_F(ListExportTest, TheFileTypeGivesTheExtensionUnlessTheNameHasIt)
{
    struct Case
    {
        const char *typed;
        const char *filter;
        const char *written;
    };
    // The extension comes from the chosen filter unless the typed name already ends in it,
    // compared without case (list.XLS is kept). A name ending in another type's extension still
    // gets the filter's, so list.csv saved as text becomes list.csv.txt.
    const Case cases[] = {
            {"list.XLS", "Microsoft Excel (*.xls)", "list.XLS"},
            {"list", "Microsoft Excel (*.xls)", "list.xls"},
            {"list", "Comma separated values (*.csv)", "list.csv"},
            {"list.htm", "HTML file (*.htm)", "list.htm"},
            {"list", "Rich Text Format (*.rtf)", "list.rtf"},
            {"list.csv", "Text files (*.txt)", "list.csv.txt"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.written);
        answerSave(c.typed, c.filter);
        TestList list("客户登记");
        run(list, [](TfrmComJbzl &l) { l.pmnExcel->trigger(); });
        EXPECT_TRUE(QFile::exists(path(c.written)));
        // The dialog proposes the list's caption as the file name.
        EXPECT_EQ(m_proposed, "客户登记");
        EXPECT_EQ(m_filters.mid(0, 5),
                  (QStringList{"Microsoft Excel (*.xls)", "Comma separated values (*.csv)",
                               "HTML file (*.htm)", "Rich Text Format (*.rtf)",
                               "Text files (*.txt)"}));
    }
    // No case raises a message, including the one whose name keeps its upper-case extension.
    EXPECT_TRUE(m_messages->texts().empty());
}

// Column 1 (MC) is hidden, so the header lists only BH, XYED, QMJE and ID, and the rows follow the
// grid's QMJE sort rather than the SQL order by ID.
TEST_F(ListExportTest, TheCsvHoldsEveryRowInTheVisibleColumns)
{
    answerSave("list", "Comma separated values (*.csv)");
    TestList list("客户登记");
    run(list, [](TfrmComJbzl &l) {
        l.DBGrid1->column(1)->setVisible(false);
        l.DBGrid1TitleClick(3); // by amount: 41, 1, 2
        l.pmnExcel->trigger();
    });
    QFile f(path("list.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList rows
            = QString::fromUtf8(f.readAll()).split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], "编号,信用额度,应收金额,序号");
    EXPECT_TRUE(rows[1].startsWith("0041,")) << rows[1].toStdString();
    EXPECT_TRUE(rows[2].startsWith("0001,")) << rows[2].toStdString();
    EXPECT_TRUE(rows[3].startsWith("0002,")) << rows[3].toStdString();
}

// A member pointer picks which menu action each case triggers, and an empty list comes from a
// SqlText that matches no rows. The cases are: Excel from an empty list, text from a list whose
// caption does not make it base data, text with no TableName, and text from an empty list. Each
// refusal leaves no file under any name the export could use.
TEST_F(ListExportTest, ExportRefusalsAreSaid)
{
    struct Case
    {
        const char *caption;
        const char *table;
        bool empty;
        QAction *TfrmComJbzl::*menu;
        QString message;
    };
    const Case cases[] = {
            {"客户登记", "KH", true, &TfrmComJbzl::pmnExcel, "没有数据,不能导出！"},
            {"客户登记", "KH", false, &TfrmComJbzl::pmnText, "只有基础资料才能导出为文本文件！"},
            {"客户资料", "", false, &TfrmComJbzl::pmnText,
             "没有指定数据表的名称,数据不能导出为文本文件！"},
            {"客户资料", "KH", true, &TfrmComJbzl::pmnText, "没有数据,不能导出！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        answerSave("out", "Microsoft Excel (*.xls)");
        TestList list(QString::fromUtf8(c.caption));
        list.TableName = c.table;
        if (c.empty)
            list.SqlText = "select * from KH where ID < 0";
        MessageScript messages;
        run(list, [&](TfrmComJbzl &l) { (l.*c.menu)->trigger(); });
        ASSERT_FALSE(messages.texts().empty());
        // Only the last message is compared, since the no-table case also raises its warning when
        // the list is shown.
        EXPECT_EQ(messages.texts().back(), c.message);
        EXPECT_FALSE(QFile::exists(path("out")) || QFile::exists(path("out.xls"))
                     || QFile::exists(path("out.txt")));
    }
}

// A target inside a folder that does not exist makes the write fail, which is reported with
// exactly one message.
TEST_F(ListExportTest, AWriteThatFailsIsSaid)
{
    answerSave("no such folder/list", "Comma separated values (*.csv)");
    TestList list("客户登记");
    run(list, [](TfrmComJbzl &l) { l.pmnExcel->trigger(); });
    EXPECT_EQ(m_messages->texts(),
              std::vector<QString>{"生成文件时发生错误，请确保文件路径正确且没被锁定!"});
}

TEST_F(ListExportTest, TheSqlTextHoldsOnlyTheRowsOfTheListInItsOrder)
{
    // A list narrowed as a department's data rights narrow it: customer 2 is not the user's.
    answerSave("base.txt", "文本文件(*.txt)");
    TestList list("客户资料");
    // The list skips ID 2 and runs in descending ID order, so after next the cursor is on row 2
    // (ID 1) and must still be there after the export. The text export offers only its own filter
    // and adds .txt even to base.txt.
    list.SqlText = "select * from KH where ID <> 2 order by ID desc";
    run(list, [](TfrmComJbzl &l) {
        l.ListDataSet->next();
        l.pmnText->trigger();
        EXPECT_EQ(l.ListDataSet->recNo(), 2);
    });
    EXPECT_EQ(m_filters, QStringList{"文本文件(*.txt)"});
    const QStringList written = lines(path("base.txt.txt"));
    ASSERT_EQ(written.size(), 3) << written.join(" | ").toStdString();
    // Run elsewhere, the script must not remove the customer the list never showed.
    EXPECT_EQ(written[0], "delete from KH where ID in (41,1)");
    EXPECT_TRUE(written[1].startsWith("insert into KH(ID,")) << written[1].toStdString();
    EXPECT_TRUE(written[1].contains(") Values(41,'0041','丙','丙公司',"))
            << written[1].toStdString();
    EXPECT_TRUE(written[2].contains(") Values(1,'0001','甲','甲公司',"))
            << written[2].toStdString();
    // The statements recreate the rows as they were and leave the others alone.
    const auto before
            = query("select ID,BH,MC,QC,DQID,XYED,QMJE from KH where ID <> 2 order by ID").rows;
    // Every MC is changed first, so any column the script does not restore shows up as 'changed'
    // in the comparison below.
    exec("update KH set MC = 'changed'");
    for (const QString &statement : written)
        exec(statement.toStdString());
    EXPECT_EQ(query("select MC from KH where ID = 2").rows.at(0).at(0).toText(), "changed");
    const auto after
            = query("select ID,BH,MC,QC,DQID,XYED,QMJE from KH where ID <> 2 order by ID").rows;
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t r = 0; r < after.size(); ++r)
        for (std::size_t col = 0; col < after[r].size(); ++col)
            EXPECT_EQ(after[r][col].toText(), before[r][col].toText()) << r << "/" << col;
}

// With a SqlText that has no condition, the script's delete carries no ID list and clears the
// whole table.
TEST_F(ListExportTest, TheSqlTextOfAWholeTableEmptiesItFirst)
{
    answerSave("all.txt", "文本文件(*.txt)");
    TestList list("客户资料");
    list.SqlText = "select * from KH order by ID";
    run(list, [](TfrmComJbzl &l) { l.pmnText->trigger(); });
    const QStringList written = lines(path("all.txt.txt"));
    ASSERT_FALSE(written.isEmpty());
    EXPECT_EQ(written[0], "delete from KH");
}

TEST_F(ListFormTest, FilterOpensTheConditionFilterOverTheGrid)
{
    TestList list("客户登记");
    std::vector<QString> shown;
    run(list, [&](TfrmComJbzl &l) {
        // The inner script's callback does nothing; it only records the single window aAll opens.
        ModalFormScript inner([](QDialog &) {});
        l.aAll->trigger();
        shown = inner.shown();
    });
    EXPECT_EQ(shown, std::vector<QString>{"KingFilter"});
}

TEST_F(ListFormTest, StatusTabsChooseTheAuditCondition)
{
    // 3 is the value the status filters compare uFlag with. OpenDataSet runs once when the list is
    // shown and once per tab change: tab 1 adds ' and uFlag <>3', tab 2 adds ' and uFlag=3', and
    // tab 0 adds nothing.
    m_global->SystemFunctionRight().AuditNum = 3;
    struct Counting : TestList
    {
        using TestList::TestList;
        std::vector<QString> filters;
        void OpenDataSet() override
        {
            filters.push_back(StatusFilter);
            TestList::OpenDataSet();
        }
    } list("客户登记");
    run(list, [](TfrmComJbzl &l) {
        l.TabStatus->setCurrentIndex(1);
        l.TabStatus->setCurrentIndex(2);
        l.TabStatus->setCurrentIndex(0);
    });
    EXPECT_EQ(list.filters, (std::vector<QString>{"", " and uFlag <>3", " and uFlag=3", ""}));
}

// Delete in the grid asks only when aDel is visible, and in both cases the server keeps all three
// rows. Ctrl+F and Return each open one window, the second being the customer edit window; the
// first window's name is printed if the count is off.
TEST_F(ListFormTest, KeysOfTheGrid)
{
    struct Case
    {
        bool deleteShown;
        std::vector<QString> messages;
    };
    const Case cases[] = {
            {true, {"确定要删除此项资料吗?"}},
            {false, {}}, // a list that offers no delete keeps its rows
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.deleteShown);
        TestList list("客户登记");
        list.aDel->setVisible(c.deleteShown);
        MessageScript messages;
        std::vector<QString> windows;
        run(list, [&](TfrmComJbzl &l) {
            l.DBGrid1->setFocus();
            QTest::keyClick(l.DBGrid1, Qt::Key_Delete);
            ModalFormScript inner([&](QDialog &d) { windows.push_back(d.objectName()); });
            QTest::keyClick(l.DBGrid1, Qt::Key_F, Qt::ControlModifier);
            QTest::keyClick(l.DBGrid1, Qt::Key_Return);
        });
        EXPECT_EQ(messages.texts(), c.messages);
        ASSERT_EQ(windows.size(), 2u) << (windows.empty() ? "" : windows[0].toStdString());
        EXPECT_EQ(windows[1], "frmTestCustomerEdit");
        EXPECT_EQ(column("select count(*) from KH"), std::vector<std::string>{"3"});
    }
}
