/*
 * Declares the administration tables of the schema through SchemaBuilder: users, user groups,
 * their desktop classes, menus, selection lists and the operation log; the company record and
 * display, print, member and bill-number settings; and the function-rights tables. Each table is
 * given as semicolon-separated column entries of a name and a type, some followed by further words
 * such as a text length, plus its key columns. The user, company and settings tables also get a
 * named provider with its query text; MaxBillNo and the function-rights tables get none.
 * defineAdministration runs the three groups in that order.
 */
#include "shared/schema/SchemaBuilder.h"
#include "shared/schema/SchemaDefinitions.h"

namespace ko::schema {

namespace {

void defineUsersAndLog(SchemaBuilder &b)
{
    b.table("AppUser")
            .cols("ID int; uCode text 8 用户代码; uName text 20 用户名称; uPassword text 8; "
                  "gID text 255; gName text 255 用户组")
            .key({"ID"});
    // Only changed columns are compared, so a password change does not collide with an
    // unrelated edit of the same user by another client.
    b.provider("pAppUser", "AppUser", {"select * from appuser"}).where(WhereMode::KeyAndChanged);

    b.table("AppUserGroup")
            .cols("ID int; gName text 20; gMemo text 200; bmid int 所属部门; F1 int; F2 int; F3 "
                  "int; "
                  "S1 text 50; S2 text 50; S3 text 50")
            .key({"ID"});
    // The join adds the mc column of bm, declared read-only as it is not part of AppUserGroup; a
    // group whose bmid matches no bm row is not listed.
    b.provider("pAppUserGroup", "AppUserGroup",
               {"select a.*,b.mc from AppUserGroup a,bm b where a.bmid=b.id"})
            .readOnly("mc text 50");

    // keyAll makes every column part of the key, so a row is found by its whole content and two
    // identical rows cannot be told apart.
    b.table("AppGroupDesktopClass").cols("gName text 20; cName text 30 桌面类别").keyAll();
    b.provider("pAppGroupDesktopClass", "AppGroupDesktopClass",
               {"select * from AppGroupDesktopClass"});

    b.table("AppMenu")
            .cols("mName text 30; mCaption text 50 项目; mLevel int; mIndex int; mIsParent bool")
            .keyAll();
    b.provider("pAppMenu", "AppMenu", {"select * from AppMenu"});

    // DATASELECT is a memo and stays out of the key, since memo columns are never compared to find
    // a row.
    b.table("AppSelect")
            .cols("DATASET text 20; FIELDNAME text 20; AUTOUPDATE bool; DATASELECT memo; "
                  "DefaultRow int")
            .key({"DATASET", "FIELDNAME", "AUTOUPDATE", "DefaultRow"});
    b.provider("pAppSelect", "AppSelect", {"select * from Appselect"});

    // The log is append-only: without a key, updates and deletes through it fail.
    b.table("AppLog")
            .cols("uName text 20 用户名称; cName text 20 工作站名称; CZ text 30 操作; RQ date "
                  "日期; "
                  "SJ text 5 时间")
            .noKey();
    // Newest date first, then by user name and by the SJ time text within a day.
    b.provider("pAppLog", "AppLog", {"select * from AppLog order by RQ desc,uName,SJ"})
            .where(WhereMode::KeyOnly);
}

void defineCompanyAndSettings(SchemaBuilder &b)
{
    // Keyed by fAccountID alone, so there is one company row per account number.
    b.table("CompanyInfo")
            .cols("fAccountID int; fBeginDate datetime; fCurrentDate datetime; fEndDate datetime; "
                  "fNatureMoney text 50; fDefaultPrice int; fIsAutoAlarm bool; fIsAudit bool; "
                  "fIsMultiMoney bool; fversion text 50; fWhich text 50; fCompanyName text 50; "
                  "fEnglishName text 100; fCompanyType text 50; fAddress text 200; fTel text 200; "
                  "fPostCode text 50; fLawMan text 50; fTaxAccout text 50; fBank text 50; "
                  "fBankAccount text 50; fHomePage text 200; fEmail text 200; fTaxAddRate decimal; "
                  "fStatus int; fTaxRate decimal; fAuditNum int; fExportModalFile text 255; "
                  "fExportModalRow int; fIsOrderKC bool; fExcelPageSetup text 255; fZK float; "
                  "fIsFSCK bool; fBoolean1 bool; fBoolean2 bool; fBoolean3 bool; fBoolean4 bool; "
                  "fBoolean5 bool; fBoolean6 bool; fBoolean7 bool; fBoolean8 bool; fBoolean9 bool; "
                  "fBoolean10 bool; fS1 text 50; fS2 text 50; fS3 text 50; fS4 text 50; "
                  "fS5 text 50; fFloat1 float; fFloat2 float; fFloat3 float; fFloat4 float; "
                  "fFloat5 float; HP_SX1 text 20; HP_SX2 text 20; HP_SX3 text 20; HP_SX4 text 20; "
                  "HP_SX5 text 20")
            .key({"fAccountID"});
    b.provider("pCompanyInfo", "CompanyInfo", {"select * from CompanyInfo"});

    // Unlike the int ID keys elsewhere in this file, this ID is an autonumber, so the database
    // fills it in on insert.
    b.table("TableColumns")
            .cols("ID autonumber; XH int; TableName text 255; FieldName text 50; "
                  "FieldCaption text 255; IsShow bool; PrintIsShow bool; Width int; S1 text 255; "
                  "S2 text 255; F1 float; F2 float; Zt1 text 255; Zt2 text 255")
            .key({"ID"});
    b.provider("pTableColumns", "TableColumns", {"select * from TableColumns"});

    // FileStream is a blob: never compared to find a row and possibly left out of packets, to be
    // read when first needed.
    b.table("pub_PrintModal")
            .cols("ID int; SystemName text 255; ObjectName text 50; FileName text 255; "
                  "FileStream blob; MasterBegin int; S1 text 50; S2 text 50; S3 text 255; F1 "
                  "float; "
                  "F2 float; F3 float; DetailRowBegin int; DetailColBegin int; RooterRowBegin int")
            .key({"ID"});
    b.provider("pPub_PrintModal", "pub_PrintModal", {"select * from pub_PrintModal"});

    b.table("VipSet")
            .cols("ID int; VipJF float; F1 float; F2 float; F3 float; S1 text 50; S2 text 50; "
                  "S3 text 50")
            .key({"ID"});
    b.provider("pVipSet", "VipSet", {"select * from VipSet"});

    // Key: table name + yyyymm; the counter holds the next serial of that month.
    b.table("MaxBillNo").cols("TableName text 50; MaxNo int").key({"TableName"});
}

// Reached only through query texts on the generic providers.
void defineFunctionRights(SchemaBuilder &b)
{
    // An item number is unique only within its ObjectType, as the two-column key shows.
    b.table("Sys_FuncItem")
            .cols("ObjectType text 50; IndexNo text 20; FuncItemNo text 50; FuncItemName text 50; "
                  "PrevItemNo text 50; FuncItemDesc text 255")
            .key({"ObjectType", "FuncItemNo"});

    // The rights screen inserts without a column list: the order of these six is fixed.
    b.table("Sys_GroupFuncRight")
            .cols("CompanyCode text 50; UserGroupNo int; FuncNodeNo text 50; ObjectName text 50; "
                  "FuncItems text 255; GrantDate text 10")
            .key({"CompanyCode", "UserGroupNo", "FuncNodeNo"});

    // One function tree per product edition; this client reads the erp one.
    for (const char *edition : {"erp", "office", "zc", "hr", "pos"})
        b.table(std::string("Sys_FuncTree_") + edition)
                .cols("FuncNodeNo text 50; FuncNodeName text 50; PrevNodeNo text 50; "
                      "ObjectType text 50; ObjectName text 50")
                .key({"FuncNodeNo"});
}

} // namespace

void defineAdministration(SchemaBuilder &b)
{
    // Users and the log first, then company and settings, then the function-rights tables.
    defineUsersAndLog(b);
    defineCompanyAndSettings(b);
    defineFunctionRights(b);
}

} // namespace ko::schema
