/*
 * Checks the client data module TData: its catalogue of datasets and data sources, field number
 * formats, display rules, the pool of temporary datasets with the query helpers built on it,
 * reference checks before deletes, and the dialog raised when the server refuses rows. Catalogue
 * and format tests build a TData without any connection. Fixture-based tests connect it to the
 * test server's port and then call ConnectAct, which must return 0 before the test body runs.
 * MessageScript and ModalFormScript capture message boxes and modal dialogs so the tests can read
 * or answer them.
 */
#include "client/session/DisplayRules.h"
#include "client/session/Dm.h"
#include "client/session/ReconcileDialog.h"
#include "client/session/ReferenceCheck.h"
#include "client/session/TmpQueries.h"
#include "client/widgets/MessageScript.h"
#include "client/widgets/ModalFormScript.h"
#include "client/widgets/SilentAbort.h"
#include "shared/schema/SchemaCatalog.h"
#include "tests/support/ServerFixture.h"

#include <QDialog>
#include <QRadioButton>

#include <gmock/gmock.h>

using namespace ko;
using namespace ko::client;
using ::testing::HasSubstr;

namespace {

class DataModuleTest : public test::ServerFixture
{
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        m_data = std::make_unique<TData>();
        m_data->cn().connect("127.0.0.1", m_server->port());
        // A failed ASSERT in SetUp stops the test before its body runs.
        ASSERT_EQ(m_data->ConnectAct(0, "001"), 0);
    }
    void TearDown() override
    {
        m_data.reset();
        ServerFixture::TearDown();
    }

    std::unique_ptr<TData> m_data;
};

TEST(DataModuleCatalogTest, EveryDatasetNamesAProviderOfTheDataServiceModule)
{
    TData data;
    // The module declares a fixed 165 datasets; adding or removing one changes this count.
    EXPECT_EQ(data.dataSets().size(), 165u);
    const auto &schema = schema::SchemaCatalog::instance();
    for (const auto &ds : data.dataSets()) {
        SCOPED_TRACE(ds->name());
        // Every provider name must resolve in the schema catalogue and belong to the Datas module.
        const schema::ProviderDef *p = schema.provider(ds->providerName());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->module, schema::ModuleKind::Datas);
        EXPECT_EQ(ds->packetRecords(), 2000);
    }
    EXPECT_EQ(data.dataSet("appmenu").commandText(), "select * from AppMenu order by mIndex");
    EXPECT_EQ(data.dataSource("sKh").dataSet(), &data.Kh());
    EXPECT_EQ(data.dataSource("SYG").dataSet(), &data.dataSet("Yg"));
    EXPECT_EQ(data.sEditTable().dataSet(), nullptr);
    EXPECT_EQ(data.dataSet("Crm_DataSet").providerName(), "pCrm_LinkMan");
    // Asking for an unknown dataset name throws Error instead of returning a reference.
    EXPECT_THROW(data.dataSet("NoSuch"), Error);
}

TEST(DataModuleCatalogTest, NumberFormatsFollowTheClientWideRule)
{
    TData data;
    struct Case
    {
        const char *dataSet, *field, *display, *edit;
    };
    // Each edit format is its display format with the thousands grouping removed: #,0.00 becomes
    // #0.00 and #,#.## becomes ##.##; 0.00 has none and stays as it is.
    const Case cases[] = {
            {"Kh", "QCJE", "#,0.00", "#0.00"}, {"Kh", "XYED", "#,#.##", "##.##"},
            {"Kh", "F1", "#,0.##", "#0.##"},   {"VIP", "iDiscount", "0.00", "0.00"},
            {"Yg", "JBGZ", "#,0.00", "#0.00"}, {"VIPLevel", "ZK", "#,0.##", "#0.##"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.dataSet) + "." + c.field);
        const Field &f = data.dataSet(c.dataSet).fieldByName(c.field);
        EXPECT_EQ(f.displayFormat(), c.display);
        EXPECT_EQ(f.editFormat(), c.edit);
    }
}

TEST(DisplayRulesTest, MenuCaptionsAreIndentedByLevelAndCut)
{
    EXPECT_EQ(indentedMenuCaption("文件", 0), "文件");
    EXPECT_EQ(indentedMenuCaption("文件", 1), "    文件");
    EXPECT_EQ(indentedMenuCaption("文件", 2), "        文件");
    const std::string longCaption(60, 'x');
    // Four spaces per level, and the result is cut to 50 characters: at level 3, 12 spaces plus 38
    // of the 60 x's.
    EXPECT_EQ(indentedMenuCaption(longCaption, 3), std::string(12, ' ') + std::string(38, 'x'));
}

TEST_F(DataModuleTest, DisplayRulesShowWordsAndTicks)
{
    exec("insert into KH(ID,BH,MC,ZT,QCJE) values(1,'K1','甲',True,1234.5)");
    exec("insert into KH(ID,BH,MC,ZT) values(2,'K2','乙',False)");
    exec("insert into YG(ID,BH,XM,JSFF,LZ,YWYBZ) values(1,'Y1','张',1,True,False)");
    exec("insert into YG(ID,BH,XM,JSFF) values(2,'Y2','李',3)");
    exec("insert into AppMenu(mName,mCaption,mLevel,mIndex) values('m1','客户',2,1)");
    ClientDataSet &kh = m_data->Kh();
    kh.setCommandText("select * from KH order by ID");
    kh.open();
    EXPECT_EQ(kh.fieldByName("ZT").displayText(), "√");
    // Amounts show thousands separators and edit without them.
    EXPECT_EQ(kh.fieldByName("QCJE").displayText(), "1,234.50");
    EXPECT_EQ(kh.fieldByName("QCJE").editText(), "1234.50");
    kh.next();
    EXPECT_EQ(kh.fieldByName("ZT").displayText(), "");
    ClientDataSet &yg = m_data->dataSet("Yg");
    yg.setCommandText("select * from YG order by ID");
    yg.open();
    // JSFF 1 maps to a word, while JSFF 3 on the next row shows empty text.
    EXPECT_EQ(yg.fieldByName("JSFF").displayText(), "月薪");
    EXPECT_EQ(yg.fieldByName("LZ").displayText(), "√");
    EXPECT_EQ(yg.fieldByName("YWYBZ").displayText(), "");
    yg.next();
    EXPECT_EQ(yg.fieldByName("JSFF").displayText(), "");
    ClientDataSet &menu = m_data->dataSet("AppMenu");
    menu.open();
    // mLevel 2 gives eight spaces of indent in the caption's display text.
    EXPECT_EQ(menu.fieldByName("mCaption").displayText(), "        客户");
}

TEST_F(DataModuleTest, PooledDatasetsAreHandedOutWhileClosed)
{
    // Only closed pool datasets are handed out, so the three open ones are TMP0, TMP1 and TMP2 in
    // turn, and closing b makes b the next one handed out.
    ClientDataSet &a = GetTmpDataSet();
    a.setCommandText("select * from BM");
    a.open();
    ClientDataSet &b = GetTmpDataSet();
    b.setCommandText("select * from BM");
    b.open();
    ClientDataSet &c = GetTmpDataSet();
    c.setCommandText("select * from BM");
    c.open();
    EXPECT_EQ(a.name(), "TMP0");
    EXPECT_EQ(b.name(), "TMP1");
    EXPECT_EQ(c.name(), "TMP2");
    b.close();
    EXPECT_EQ(&GetTmpDataSet(), &b);
}

TEST_F(DataModuleTest, TemporaryQueryRoutines)
{
    EXPECT_TRUE(ExecSql("insert into KH(ID,BH,MC,QCJE) values(1,'K1','甲',12.5)"));
    EXPECT_FALSE(ExecSql("insert into NoSuchTable values(1)"));
    EXPECT_EQ(GetSqlValue("select MC from KH where ID=1").toText(), "甲");
    // With no row found, the value is empty text, and it reads as integer 0.
    EXPECT_EQ(GetSqlValue("select MC from KH where ID=99"), Value(""));
    EXPECT_EQ(GetSqlValue("select QCJE from KH where ID=99").toInt(), 0);
    EXPECT_THROW(GetSqlValue("select NoSuch from KH"), Error);

    ClientDataSet &target = m_data->Kh();
    target.open();
    ASSERT_FALSE(target.isEmpty());
    // Copies the query's columns in order into the target fields listed with ';' and leaves the
    // target in Edit state.
    EXPECT_TRUE(LookupInto("select MC, QCJE from KH where ID=1", target, "QC;XYED", false));
    EXPECT_EQ(target.state(), DataSetState::Edit);
    EXPECT_EQ(target.fieldByName("QC").asString(), "甲");
    EXPECT_EQ(target.fieldByName("XYED").asFloat(), 12.5);
    // With no row the result is false, and the listed fields end up empty and 0.
    EXPECT_FALSE(LookupInto("select MC, QCJE from KH where ID=99", target, "QC;XYED", true));
    EXPECT_EQ(target.fieldByName("QC").value(), Value(""));
    EXPECT_EQ(target.fieldByName("XYED").asFloat(), 0.0);
    target.cancel();
    // Every helper above must hand its pooled dataset back closed.
    for (const auto &ds : m_data->pool())
        EXPECT_FALSE(ds->isOpen()) << "every pooled dataset is given back";
}

TEST_F(DataModuleTest, ReferencesBlockDeletesWithTheirMessages)
{
    exec("insert into DQ(ID,ParentCode,MC) values(2,1,'华东')");
    exec("insert into DQ(ID,ParentCode,MC) values(3,1,'华南')");
    exec("insert into KH(ID,BH,MC,DQID) values(1,'K1','甲',2)");
    exec("insert into BM(ID,ParentCode,MC) values(5,1,'销售部')");
    exec("insert into AppUserGroup(ID,gName,bmid) values(7,'销售组',5)");
    exec("insert into AppUser(ID,uCode,uName,gID,gName) values(9,'U9','王','(7)','财务组,销售组')");
    struct Case
    {
        const char *kind, *key;
        bool referenced;
        const char *message;
    };
    const Case cases[] = {
            {"DQ", "2", true, "该数据已被引用,不能删除！"},
            {"DQ", "3", false, ""},
            {"dept", "5", true, "部门可能被【仓库，员工，用户组】引用,不能删除！"},
            {"DEPT", "6", false, ""},
            {"YHZ", "销售组", true, "用户组被【用户管理】引用,不能删除！"},
            {"YHZ", "销售", false, ""}, // a part of a group name is no reference
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.key);
        MessageScript script;
        // A referenced key shows exactly one warning with the kind's message and caption; an
        // unreferenced key shows nothing.
        EXPECT_EQ(IsReferenced(c.kind, c.key), c.referenced);
        if (c.referenced) {
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_EQ(script.shown()[0].text.toStdString(), c.message);
            EXPECT_EQ(script.shown()[0].caption.toStdString(), "资料删除失败");
            EXPECT_EQ(script.shown()[0].icon, MessageIcon::Warning);
        } else {
            EXPECT_TRUE(script.shown().empty());
        }
    }
    MessageScript script;
    // An empty key shows one prompt and throws SilentAbort instead of returning.
    EXPECT_THROW(IsReferenced("DQ", ""), SilentAbort);
    ASSERT_EQ(script.texts().size(), 1u);
    EXPECT_EQ(script.texts()[0].toStdString(), "请选择网格内一条记录！");
}

TEST_F(DataModuleTest, RefusedRowsGoThroughTheUpdateErrorDialog)
{
    exec("insert into KH(ID,BH,MC) values(1,'K1','甲')");
    ClientDataSet &kh = m_data->Kh();
    kh.open();
    kh.append();
    kh.fieldByName("ID").setValue(Value(1)); // the server refuses the duplicate key
    kh.fieldByName("BH").setValue(Value("K1b"));
    kh.post();
    QString message;
    // Answers the modal dialog by checking the ActionCancel radio button and accepting.
    ModalFormScript script([&](QDialog &dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Update Error");
        auto *cancel = dialog.findChild<QRadioButton *>("ActionCancel");
        ASSERT_NE(cancel, nullptr);
        cancel->setChecked(true);
        dialog.accept();
    });
    // One refused row is counted; choosing Cancel undoes the change, so only the original row
    // remains.
    EXPECT_EQ(kh.applyUpdates(-1), 1);
    EXPECT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(kh.changeCount(), 0) << "Cancel undid the refused change";
    EXPECT_EQ(kh.recordCount(), 1);
}

} // namespace
