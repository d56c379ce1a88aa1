/*
 * Drives the employee list and edit forms against a seeded account database through the main
 * window test base. inList opens the list through OpenEmployees and runs a body while the modal
 * list is shown; inEdit triggers a list action and runs a body inside the modal edit form.
 * MessageScript answers and records message boxes. SetUp replaces the edit form's static picture
 * chooser and opener hooks so picture loading and enlarging need no dialog or outside program, and
 * TearDown puts the old hooks back. Refusals by the server are simulated with SQLite triggers
 * written straight into the account file through onFileOf.
 */
#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DbCheckBox.h"
#include "client/dbwidgets/DbEdit.h"
#include "client/dbwidgets/DbGrid.h"
#include "client/dbwidgets/DbGridColumn.h"
#include "client/dbwidgets/TstDBTree.h"
#include "client/personnel/OpenEmployees.h"
#include "client/personnel/TfrmEemployee.h"
#include "client/personnel/TfrmEmployeeEdit.h"
#include "client/session/Global.h"
#include "client/session/SystemFunctionRight.h"
#include "db/SqliteEngine.h"
#include "tests/client/QStringPrinter.h"
#include "tests/client/customers/MainWindowTestBase.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <set>

using namespace ko;
using namespace ko::test;
using client::TfrmEemployee;
using client::TfrmEmployeeEdit;

namespace {

/// The refusals a server gives for its own reasons are made on the account file itself: the query
/// path takes no trigger definitions.
void onFileOf(const std::string &dir, const std::string &statement)
{
    // Opens the account database under `dir` with a separate engine and runs `statement` with no
    // parameters.
    db::SqliteEngine(db::SqliteOptions{dir + "data/001/KoData.mdb"}).execute(statement, {});
}

using Numbers = std::set<std::string>;

/// Departments 销售部 (10) > 销售一组 (11) and 技术部 (20) under the company, with four
/// employees: 0001 on the job in 10, 0002 gone in 11, 0003 in 20 with the job state never set,
/// 0004 on the job in 20.
class EmployeeTest : public MainWindowTestBase
{
protected:
    // Shortcut for the fixture's own temporary directory.
    void onFile(const std::string &statement) { onFileOf(m_dir.path(), statement); }

    void SetUp() override
    {
        MainWindowTestBase::SetUp();
        // Clears employees and photographs and the three department IDs, so the seeded rows below
        // are the only ones that match.
        exec("delete from YG");
        exec("delete from YG_Pict");
        exec("delete from BM where ID in (10,11,20)");
        for (const char *row : {"10,1,'销售部'", "11,10,'销售一组'", "20,1,'技术部'"})
            exec(std::string("insert into BM(ID,ParentCode,MC) values(") + row + ")");
        for (const char *row :
             {"1,'0001','张三',10,0", "2,'0002','李四',11,1", "4,'0004','赵六',20,0"})
            exec(std::string("insert into YG(ID,BH,XM,BMID,LZ) values(") + row + ")");
        // Inserted without LZ so 0003's job state is null; the job filter must count it as on the
        // job.
        exec("insert into YG(ID,BH,XM,BMID) values(3,'0003','王五',20)");
        const QString folder = QString::fromStdString(m_dir.path());
        // The upper-case .JPG extension checks that the stored extension comes out as ".jpg".
        m_jpg = folder + "/face.JPG";
        m_bmp = folder + "/face.bmp";
        QImage image(8, 10, QImage::Format_RGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(m_jpg, "JPEG"));
        image.fill(Qt::blue);
        ASSERT_TRUE(image.save(m_bmp, "BMP"));
        // The hooks are static, so they are saved before replacement and restored in TearDown;
        // otherwise later tests would keep this fixture's lambdas, which capture `this`.
        m_oldOpener = TfrmEmployeeEdit::PictureOpener();
        m_oldChooser = TfrmEmployeeEdit::PictureChooser();
        // The opener only records the path it is handed. The chooser returns whatever m_choice
        // holds, so a test sets m_choice before clicking the load button.
        TfrmEmployeeEdit::PictureOpener() = [this](const QString &file) { m_opened << file; };
        TfrmEmployeeEdit::PictureChooser() = [this](QWidget *) { return m_choice; };
    }

    void TearDown() override
    {
        TfrmEmployeeEdit::PictureOpener() = m_oldOpener;
        TfrmEmployeeEdit::PictureChooser() = m_oldChooser;
        // Deletes every file the enlarge button wrote.
        for (const QString &file : m_opened)
            QFile::remove(file);
        MainWindowTestBase::TearDown();
    }

    /// Logs in as `code` of `groups`, with the department rights the login loads.
    void logInAs(const QString &code, const QString &groups)
    {
        // `groups` is a bracketed group list such as "(5)", matched against AppUserGroup rows.
        m_global->SetLoggedInUser(9, code, "用户", "", groups);
        client::TSystemFunctionRight &rights = m_global->SystemFunctionRight();
        // Department limits only apply with DataRightsOn set, and LoadRights must run after the
        // login so it reads this user's rights.
        rights.DataRightsOn = true;
        rights.LoadRights(code, "Sys_FuncTree_erp");
    }

    void inList(const std::function<void(TfrmEemployee &)> &act)
    {
        bool shown = false;
        // The script sees every modal dialog opened while it lives; only the list form runs `act`,
        // and `shown` records that it appeared.
        client::ModalFormScript script([&](QDialog &form) {
            if (auto *list = qobject_cast<TfrmEemployee *>(&form)) {
                shown = true;
                act(*list);
            }
        });
        // Returns after the list dialog has been handled, so the script must still be alive here.
        client::OpenEmployees();
        EXPECT_TRUE(shown);
    }

    static void inEdit(QAction *action, const std::function<void(TfrmEmployeeEdit &)> &act)
    {
        // Dialogs other than the edit form pass through unchanged.
        client::ModalFormScript script([&](QDialog &form) {
            if (auto *edit = qobject_cast<TfrmEmployeeEdit *>(&form))
                act(*edit);
        });
        action->trigger();
    }

    // Walks the list dataset from its first row, which moves the cursor; goTo must come after it
    // before a row action. Duplicates collapse in the set.
    static Numbers listed(TfrmEemployee &l)
    {
        Numbers numbers;
        client::ClientDataSet &ds = *l.ListDataSet;
        for (ds.first(); !ds.eof(); ds.next())
            numbers.insert(ds.fieldByName("BH").asString());
        return numbers;
    }

    static void clickDept(TfrmEemployee &l, const QString &key)
    {
        // An empty key takes the top-level node, the root of the department tree.
        QTreeWidgetItem *node
                = key.isEmpty() ? l.DeptTree->topLevelItem(0) : l.DeptTree->FindNode(key);
        ASSERT_TRUE(node) << key.toStdString();
        l.DeptTree->setCurrentItem(node);
        // setCurrentItem does not emit itemClicked, and the list reacts to that signal, so it is
        // emitted by hand.
        emit l.DeptTree->itemClicked(node, 0);
    }

    /// The stored photograph rows of employee `id` as "number ext size".
    std::vector<std::string> pictures(int id)
    {
        std::vector<std::string> rows;
        // Each entry is the row's ID and extension separated by one space, such as "1 .jpg",
        // ordered by ID.
        for (const auto &r : query("select ID, Ext from YG_Pict where YGID = " + std::to_string(id)
                                   + " order by ID")
                                     .rows)
            rows.push_back(r[0].toText() + " " + r[1].toText());
        return rows;
    }

    void goTo(TfrmEemployee &l, int id)
    {
        // Places the list cursor on employee `id`, the row that aModify and aDel act on.
        ASSERT_TRUE(l.ListDataSet->locate("ID", {Value(std::int64_t(id))}));
    }

    QString m_jpg;
    QString m_bmp;
    // Path the replaced chooser returns.
    QString m_choice;
    // Every path the replaced opener was handed, in order.
    QStringList m_opened;
    TfrmEmployeeEdit::FileOpener m_oldOpener;
    TfrmEmployeeEdit::FileChooser m_oldChooser;
};

TEST_F(EmployeeTest, TheListShowsItsColumnsAndNeverCarriesThePhotographs)
{
    openWindow();
    inList([](TfrmEemployee &l) {
        EXPECT_EQ(l.windowTitle(), "员工资料");
        EXPECT_EQ(l.btnModify->text(), "编辑");
        EXPECT_TRUE(l.PanelLeft->isVisible());
        EXPECT_TRUE(l.rbAll->isChecked());
        QStringList columns;
        for (client::DbGridColumn *c : l.DBGrid1->columns())
            if (c->isVisible())
                columns << c->fieldName() + " " + c->title();
        // 25 visible columns, from BH first to LZ last; column 8 (JG) is present but hidden.
        EXPECT_EQ(columns.size(), 25);
        EXPECT_EQ(columns.front(), "BH 编号");
        EXPECT_EQ(columns.back(), "LZ 已离职");
        EXPECT_FALSE(l.DBGrid1->columns().at(8)->isVisible()) << "JG stays hidden";
        // The photograph field is not in the list dataset, while the looked-up department name
        // aBMMC is.
        EXPECT_EQ(l.ListDataSet->findField("YGIMAGE"), nullptr);
        EXPECT_NE(l.ListDataSet->findField("aBMMC"), nullptr);
        ASSERT_TRUE(l.ListDataSet->locate("BH", {Value(std::string("0002"))}));
        EXPECT_EQ(l.ListDataSet->fieldByName("aBMMC").asString(), "销售一组");
    });
    // The list query must neither name YGIMAGE nor select Y.*, which would fetch the photograph
    // along with the list.
    EXPECT_EQ(TfrmEemployee::ListQuery(" BM C ", "").contains("YGIMAGE"), false);
    EXPECT_EQ(TfrmEemployee::ListQuery(" BM C ", "").contains("Y.*"), false);
}

TEST_F(EmployeeTest, TheJobChoiceNarrowsTheListAndTogetherTheyListEveryone)
{
    openWindow();
    struct Case
    {
        const char *button;
        Numbers expected;
    };
    const Case cases[] = {
            {"rbOnJob", {"0001", "0003", "0004"}},
            {"rbLeft", {"0002"}},
            {"rbAll", {"0001", "0002", "0003", "0004"}},
    };
    inList([&](TfrmEemployee &l) {
        // The list opens with rbAll checked, so everyone is listed before any button is clicked.
        EXPECT_EQ(listed(l), cases[2].expected);
        for (const Case &c : cases) {
            SCOPED_TRACE(c.button);
            auto *button = l.findChild<QRadioButton *>(c.button);
            ASSERT_TRUE(button);
            button->click();
            // 0003, whose job state is null, counts as on the job; on-job and left together cover
            // all four.
            EXPECT_EQ(listed(l), c.expected);
        }
    });
}

TEST_F(EmployeeTest, ADepartmentListsItsSubtreeWhateverTheJobChoice)
{
    openWindow();
    struct Case
    {
        QString key;
        Numbers expected;
    };
    const Case cases[] = {
            {"10", {"0001", "0002"}},
            {"11", {"0002"}},
            {"20", {"0003", "0004"}},
    };
    inList([&](TfrmEemployee &l) {
        // Job choice is set to on-job first, yet the department clicks below still list 0002, who
        // has left.
        l.rbOnJob->click();
        for (const Case &c : cases) {
            SCOPED_TRACE(c.key.toStdString());
            // Department 10 includes its child 11, so 0002 shows under both.
            clickDept(l, c.key);
            EXPECT_EQ(listed(l), c.expected);
        }
        // A single root; clicking it lists the whole company.
        ASSERT_EQ(l.DeptTree->topLevelItemCount(), 1);
        clickDept(l, "");
        EXPECT_EQ(listed(l), (Numbers{"0001", "0002", "0003", "0004"}));
    });
}

TEST_F(EmployeeTest, AUserSeesOnlyTheEmployeesOfTheDepartmentsInHisReach)
{
    // Group 5 reaches department 10 and, through it, 11; group 6 reaches only 11.
    exec("insert into AppUserGroup(ID,gName,bmid) values(5,'销售组',10)");
    exec("insert into AppUserGroup(ID,gName,bmid) values(6,'一组',11)");
    struct Case
    {
        QString code;
        QString groups;
        Numbers expected;
    };
    const Case cases[] = {
            {"SYS", "(1)", {"0001", "0002", "0003", "0004"}},
            {"li", "(5)", {"0001", "0002"}},
            {"wang", "(6)", {"0002"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        // A fresh TGlobal for each user, so rights loaded for one case do not carry over to the
        // next.
        m_global = std::make_unique<client::TGlobal>();
        logInAs(c.code, c.groups);
        inList([&](TfrmEemployee &l) {
            EXPECT_EQ(listed(l), c.expected);
            for (const char *button : {"rbOnJob", "rbLeft", "rbAll"}) {
                l.findChild<QRadioButton *>(button)->click();
                // Every job choice may only narrow the list and never bring in an employee outside
                // the user's reach.
                for (const std::string &bh : listed(l))
                    EXPECT_TRUE(c.expected.count(bh)) << button << " " << bh;
            }
            // No department outside the user's reach is offered, and the whole tree still
            // keeps to it.
            EXPECT_EQ(l.DeptTree->FindNode("20") != nullptr, c.code == "SYS");
            clickDept(l, "");
            EXPECT_EQ(listed(l), c.expected);
            // Guarded because the tree offers only departments within reach.
            if (l.DeptTree->FindNode("11")) {
                clickDept(l, "11");
                EXPECT_EQ(listed(l), Numbers{"0002"});
            }
        });
    }
}

TEST_F(EmployeeTest, ANewEmployeeGetsTheDefaultsAndAMnemonicCode)
{
    openWindow();
    inList([&](TfrmEemployee &l) {
        inEdit(l.aNew, [&](TfrmEmployeeEdit &e) {
            EXPECT_EQ(e.windowTitle(), "员工信息");
            client::ClientDataSet &ds = *e.EditDataSet;
            // IDs 1 to 4 exist, so the new record gets 5 and the number "0005".
            EXPECT_EQ(ds.fieldByName("ID").asInteger(), 5);
            EXPECT_EQ(ds.fieldByName("BH").asString(), "0005");
            EXPECT_EQ(ds.fieldByName("MZ").asString(), "汉族");
            EXPECT_EQ(ds.fieldByName("XB").asString(), "男");
            const std::string today = QDate::currentDate().toString("yyyy-MM-dd").toStdString();
            EXPECT_EQ(ds.fieldByName("RZRQ").asDateTime().substr(0, 10), today);
            EXPECT_EQ(ds.fieldByName("QDRQ").asDateTime().substr(0, 10), today);
            // These flags start as false and not null.
            for (const char *name : {"YWYBZ", "LZ", "HF", "CB"}) {
                EXPECT_FALSE(ds.fieldByName(name).isNull()) << name;
                EXPECT_FALSE(ds.fieldByName(name).asBoolean()) << name;
            }
            struct Case
            {
                QString name;
                QString before;
                QString after;
            };
            // The mnemonic takes the initial of each Chinese character and keeps Latin letters as
            // typed. A six-character name gives five letters. An S1 already filled in is kept, and
            // a blank name gives an empty S1.
            const Case cases[] = {
                    {"张三丰", "", "ZSF"},  {"ab张", "", "abZ"}, {"欧阳春夏秋冬", "", "OYCXQ"},
                    {"李四", "XYZ", "XYZ"}, {"  ", "", ""},
            };
            for (const Case &c : cases) {
                SCOPED_TRACE(c.name.toStdString());
                ds.fieldByName("S1").setAsString(c.before.toStdString());
                e.edXM->setText(c.name);
                e.edXMExit();
                EXPECT_EQ(QString::fromStdString(ds.fieldByName("S1").asString()), c.after);
            }
            // The name is set both in the edit box and in the dataset, and S1 is cleared, so
            // leaving the name box fills S1 afresh with "ZSF" to be saved.
            e.edXM->setText("张三丰");
            ds.fieldByName("XM").setAsString("张三丰");
            ds.fieldByName("S1").setAsString("");
            e.edXMExit();
            // Setting BMID refreshes the looked-up department name at once.
            ds.fieldByName("BMID").setAsInteger(20);
            EXPECT_EQ(ds.fieldByName("aBMMC").asString(), "技术部");
            e.btnOk_New->click();
            EXPECT_FALSE(e.isVisible());
        });
    });
    const auto row = query("select BH, S1, MZ, LZ, CB, BMID from YG where ID = 5").rows;
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0][0].toText(), "0005");
    EXPECT_EQ(row[0][1].toText(), "ZSF");
    EXPECT_EQ(row[0][2].toText(), "汉族");
    // The false LZ default is stored and reads back as "False".
    EXPECT_EQ(row[0][3].toText(), "False");
    EXPECT_EQ(row[0][5].toText(), "20");
}

TEST_F(EmployeeTest, APhotographIsStoredReplacedShownEnlargedAndCleared)
{
    openWindow();
    client::MessageScript messages;
    inList([&](TfrmEemployee &l) {
        // Employee 1 starts without a photograph.
        goTo(l, 1);
        inEdit(l.aModify, [&](TfrmEmployeeEdit &e) {
            EXPECT_TRUE(e.Image1->pixmap().isNull());
            struct Case
            {
                QString file;
                std::string ext;
            };
            const Case cases[] = {{m_jpg, ".jpg"}, {m_bmp, ".bmp"}};
            for (const Case &c : cases) {
                SCOPED_TRACE(c.ext);
                m_choice = c.file;
                // Loading stores the picture immediately: one row per employee, replaced by the
                // next load, and stored with a lower-case extension.
                e.btnLoad->click();
                ASSERT_EQ(pictures(1).size(), 1u);
                EXPECT_EQ(pictures(1).at(0).substr(pictures(1).at(0).find(' ')), " " + c.ext);
                EXPECT_FALSE(e.Image1->pixmap().isNull());
                // Enlarging writes the stored bytes to a file with the stored extension,
                // unreadable to group and others, and hands it to the opener.
                e.btnEnlarge->click();
                ASSERT_FALSE(m_opened.isEmpty());
                const QString written = m_opened.back();
                EXPECT_TRUE(written.endsWith(QString::fromStdString(c.ext)))
                        << written.toStdString();
                QFile in(written);
                ASSERT_TRUE(in.open(QIODevice::ReadOnly));
                QFile original(c.file);
                ASSERT_TRUE(original.open(QIODevice::ReadOnly));
                EXPECT_EQ(in.readAll(), original.readAll());
                EXPECT_EQ(QFileInfo(written).permissions() & (QFile::ReadOther | QFile::ReadGroup),
                          QFile::Permissions());
            }
            // Each enlargement writes a file of its own.
            e.btnEnlarge->click();
            // The two loop passes and the extra click give three files, and the last two differ
            // even though they show the same picture.
            ASSERT_EQ(m_opened.size(), 3);
            EXPECT_NE(m_opened[1], m_opened[2]);
            // Saving afterwards stores the chosen file again and still leaves one row.
            e.btnOk_New->click();
        });
        EXPECT_EQ(pictures(1).size(), 1u);
        // A declined clear keeps it; a confirmed one removes it.
        for (const auto answer : {client::MessageAnswer::No, client::MessageAnswer::Yes}) {
            messages.answer(answer);
            inEdit(l.aModify, [&](TfrmEmployeeEdit &e) {
                EXPECT_FALSE(e.Image1->pixmap().isNull());
                e.btnClear->click();
                EXPECT_EQ(e.Image1->pixmap().isNull(), answer == client::MessageAnswer::Yes);
                e.btnCancel_New->click();
            });
            EXPECT_EQ(pictures(1).size(), answer == client::MessageAnswer::Yes ? 0u : 1u);
        }
    });
    // Both clears asked for confirmation with the same text.
    EXPECT_EQ(messages.texts(), (std::vector<QString>{"确实要删除图片吗？", "确实要删除图片吗？"}));
}

TEST_F(EmployeeTest, ARefusedOrUnreadablePictureKeepsTheOldPhotograph)
{
    openWindow();
    const QString junk = QString::fromStdString(m_dir.path()) + "/note.jpg";
    {
        // A file named .jpg whose content is no image.
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    client::MessageScript messages;
    inList([&](TfrmEemployee &l) {
        goTo(l, 1);
        inEdit(l.aModify, [&](TfrmEmployeeEdit &e) {
            m_choice = m_jpg;
            e.btnLoad->click();
            const auto before = pictures(1);
            ASSERT_EQ(before.size(), 1u);
            m_choice = junk;
            // An unreadable picture leaves the stored row as it was.
            e.btnLoad->click();
            EXPECT_EQ(pictures(1), before);
            // The server now refuses new pictures for this employee.
            onFile("create trigger no_pict before insert on YG_Pict when new.YGID = 1 "
                   "begin select raise(abort, 'refused'); end");
            // The trigger makes the insert fail, and the earlier photograph survives.
            m_choice = m_bmp;
            e.btnLoad->click();
            EXPECT_EQ(pictures(1), before);
            e.btnCancel_New->click();
        });
    });
    // One message for the bad format and one for the refused save.
    EXPECT_EQ(messages.texts(), (std::vector<QString>{"不支持图片格式！", "保存图片失败！"}));
}

TEST_F(EmployeeTest, DeletingAnEmployeeRemovesHisPhotographOnlyAfterHimself)
{
    openWindow();
    exec("insert into YG_Pict(ID,YGID,Ext) values(1,1,'.jpg')");
    exec("insert into YG_Pict(ID,YGID,Ext) values(2,4,'.jpg')");
    // Deleting employee 4 fails on the database side.
    onFile("create trigger keep_4 before delete on YG when old.ID = 4 "
           "begin select raise(abort, 'in use'); end");
    struct Case
    {
        int id;
        client::MessageAnswer answer;
        bool gone;
    };
    // Declining keeps both rows. Employee 4's refused delete keeps his photograph too, since the
    // photograph goes only after the employee row is deleted. A confirmed delete of employee 1
    // removes both.
    const Case cases[] = {
            {1, client::MessageAnswer::No, false},
            {4, client::MessageAnswer::Yes, false},
            {1, client::MessageAnswer::Yes, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        // A new script for each case, so each answers its own confirmation.
        client::MessageScript messages;
        messages.answer(c.answer);
        inList([&](TfrmEemployee &l) {
            goTo(l, c.id);
            l.aDel->trigger();
        });
        EXPECT_EQ(query("select ID from YG where ID = " + std::to_string(c.id)).rows.empty(),
                  c.gone);
        EXPECT_EQ(pictures(c.id).empty(), c.gone);
    }
}

TEST_F(EmployeeTest, TheMainWindowOpensTheEmployeeList)
{
    openWindow();
    // The same list opens from the menu entry and from the toolbar button.
    for (const char *name : {"mnuYg", "btnYg"}) {
        SCOPED_TRACE(name);
        bool shown = false;
        client::ModalFormScript script(
                [&](QDialog &form) { shown = qobject_cast<TfrmEemployee *>(&form) != nullptr; });
        // Looks for an action first, then a button of that name; failing both ends the case.
        if (auto *action = m_window->findChild<QAction *>(name))
            action->trigger();
        else if (auto *button = m_window->findChild<QAbstractButton *>(name))
            button->click();
        else
            FAIL() << "no " << name;
        EXPECT_TRUE(shown);
    }
}

} // namespace
