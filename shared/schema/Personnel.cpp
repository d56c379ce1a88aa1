/*
 * Registers the personnel tables and providers: employees and their pictures, the Rs_ history
 * records, the Oa_ registers and the wage tables. Most of them are plain: keyed by ID, read
 * through select *, and created by plainTable. The rest join employee, department or work-step
 * tables to deliver names next to ids. Work steps come in two tables with the same columns, and
 * definePieceWages builds one wage table per step table, joined to it. definePersonnel runs the
 * four groups in order, which is the order they enter the catalog.
 */
#include "shared/schema/SchemaBuilder.h"
#include "shared/schema/SchemaDefinitions.h"

#include <string>

namespace ko::schema {

namespace {

// A table read and written through "select * from <table>", keyed by ID.
void plainTable(SchemaBuilder &b, const std::string &table, std::string_view columns,
                std::string providerName = {})
{
    // Every plain table is keyed by ID, so its column list must name ID. Oa_Leave lists it last,
    // which works because key looks columns up by name, not by position.
    b.table(table).cols(columns).key({"ID"});
    // An empty providerName means "p" plus the table. Rs_work passes pRs_Work to get a capital W.
    b.provider(providerName.empty() ? "p" + table : std::move(providerName), table,
               {"select * from " + table});
}

void defineEmployees(SchemaBuilder &b)
{
    // BH is the column pYg orders by, and BMID is the column it joins BM on. The JBGZ format shows
    // thousands separators and two decimals.
    b.table("YG")
            .cols("ID int; BH text 10; XM text 20 姓名; XB text 2 性别; BMID int 部门; YGLBID int; "
                  "ZW text 20 职务; CSRQ date 出生日期; XL text 10 学历; DH text 20 联系电话; "
                  "BP text 15 传唤机号; ZZ text 40 住址; SFZH text 18 身份证号; JG text 20 籍贯; "
                  "YB text 6 邮编; RZRQ date 入职日期; JSFF int 工资计算方法; JBGZ float 基本工资; "
                  "LZ bool 是否已离职; YWYBZ bool 是否业务员; S1 text 50 助记码; S2 text 50; "
                  "F1 float; F2 float; HF bool; MZ text 20; XLLB text 20; DACODE text 50; "
                  "JSZC text 20; XUEXIAO text 50; ZUANYE text 30; BYRQ datetime; LXDH text 50; "
                  "MOVEPHONE text 50; SFZCODE text 50; LAIYUAN text 20; GZKH text 30; ZZMM text "
                  "20; "
                  "PYXS text 20; QDRQ datetime; HTQX text 20; HTDQSJ datetime; CB bool; "
                  "YGIMAGE blob; GRJL text 200; BZ text 100; YBH text 50; SBH text 50; GJJ text "
                  "50; "
                  "DAH text 50; ZZRQ datetime; DWGL int; GL int; LZRQ datetime; LZLX text 20; "
                  "LZYY text 100; V1 text 50; V2 text 50; V3 text 50; V4 text 50; V5 text 50; "
                  "F3 int; F4 int; F5 int; F6 int")
            .format("JBGZ", "#,0.00")
            .key({"ID"})
            .index({"BH"})
            .index({"BMID"});
    // Only a fallback: the employee list always sends its own query text. The display
    // columns are as wide as the names they show (BM.MC, YGLB.MC). Each employee once, also
    // without a known department or category: the joins are outer ones on YG alone.
    b.provider("pYg", "YG",
               {"select Y.*,B.MC as aBMMC,L.MC as aYGLBMC,", "iif(YWYBZ,'是','否') as aYWYBZ,",
                "switch(JSFF=1,'月薪',JSFF=2,'计件') as aJSFF,", "iif(LZ,'是','否') as aLZ ",
                "from (YG Y left join BM B on Y.BMID = B.ID)",
                "left join YGLB L on Y.YGLBID = L.ID", "order by BH"})
            .readOnly("aBMMC text 50 部门; aYGLBMC text 32 员工类别; aJSFF text 255 工资计算方法; "
                      "aYWYBZ text 255 是否业务员; aLZ text 255 是否已离职");

    // Updates and deletes find a picture row by its own ID, declared last, not by YGID. The
    // provider reads the table unjoined.
    b.table("YG_Pict")
            .cols("YGID int; Ext text 20; pict blob; V1 text 40; V2 text 20; V3 text 50; "
                  "V4 text 50; ID int")
            .key({"ID"});
    b.provider("pYg_Pict", "YG_Pict", {"select * from yg_pict"});
}

void definePersonnelHistory(SchemaBuilder &b)
{
    // Each Rs_ table carries F_empID, F_code, F_name and a RQ date. plainTable keys each one by ID
    // and names its provider p plus the table, e.g. pRs_Contract.
    plainTable(b, "Rs_Contract",
               "ID int; F_empID int; F_code text 50; F_name text 50; F_dept text 50; "
               "F_HTcode text 50; F_HTname text 50; F_HTtype text 50; F_beginDate datetime; "
               "F_endDate datetime; F_YFamount text 50; F_Memo1 memo; F_HTstatus text 50; "
               "F_FilePath text 255; F_PZemp text 50; F_Memo2 memo; F_useFlag bool; "
               "F_editDate datetime; RQ datetime");
    plainTable(b, "Rs_PX",
               "ID int; F_empID int; F_Code text 50; F_Name text 50; F_Dept text 255; "
               "F_fromDate datetime; F_toDate datetime; F_address text 255; "
               "F_kecheng text 255; F_zhengshu text 50; F_mem memo; F_pxname text 100; "
               "RQ datetime");
    plainTable(b, "Rs_KH",
               "ID int; F_empID int; F_code text 50; F_name text 50; F_dept text 50; "
               "F_KHtype text 50; F_KHqixian text 50; F_KHtime text 255; F_KHcj int; "
               "F_KHdj text 50; F_Memo1 memo; F_PJemp text 50; F_Memo2 memo; RQ datetime");

    // Rs_DD has the same shape as the plain tables. Its two SQL lines are joined with a newline
    // into "select *\nfrom Rs_DD ".
    b.table("Rs_DD")
            .cols("ID int; F_empID int; F_code text 50; F_name text 50; F_OLDduty text 50; "
                  "F_OLDdaCode text 50; F_NewDuty text 50; F_DAcode text 50; F_Memo1 memo; "
                  "F_PZemp text 50; F_Memo2 memo; F_editDate datetime; F_useFlag bool; "
                  "F_OLDdept text 50; F_NewDept text 50; RQ datetime")
            .key({"ID"});
    b.provider("pRs_DD", "Rs_DD", {"select *", "from Rs_DD "});

    // The key lists eight columns, so an update or delete compares all eight, ID included, against
    // the row's values.
    b.table("Rs_JC")
            .cols("ID int; F_empID int; F_code text 50; F_name text 50; F_Xm text 50; F_Lx text "
                  "50; "
                  "F_CXdate datetime; F_Memo1 memo; F_PZemp text 50; F_Memo2 memo; F_Memo3 memo; "
                  "F_dept text 50; RQ datetime")
            .key({"ID", "F_empID", "F_code", "F_name", "F_Xm", "F_Lx", "F_CXdate", "F_PZemp"});
    b.provider("pRs_JC", "Rs_JC", {"select * from Rs_JC"});

    plainTable(b, "Rs_TX",
               "ID int; F_empID int; F_code text 50; F_name text 50; F_dept text 255; "
               "F_reason memo; F_beginPrice float; F_endPrice float; F_memo1 memo; "
               "F_PZemp text 50; RQ datetime");
    plainTable(b, "Rs_ZJ",
               "ID int; F_empID int; F_code text 50; F_name text 50; F_dept text 255; "
               "F_shuoming text 50; F_dqdate datetime; F_dir text 50; F_mem memo; RQ datetime; "
               "F_TXdate datetime");
    plainTable(b, "Rs_work",
               "ID int; F_empID int; F_code text 50; F_name text 50; F_dept text 50; "
               "RQ datetime; F_Education memo; F_Work memo",
               "pRs_Work");
}

void defineOfficeRegisters(SchemaBuilder &b)
{
    // Each register is a plain table, so its provider is p plus the table, e.g. pOa_Leave or
    // pOa_Pass.
    plainTable(b, "Oa_Leave",
               "F_Code text 50; F_Name text 50; F_Type text 50; F_Dept text 50; "
               "F_ApplyDate datetime; F_YearMonth text 50; F_StartDate datetime; "
               "F_EndDate datetime; F_Hours text 50; F_Sender1 text 50; F_Sender2 text 50; "
               "F_Memo memo; F_BillDate datetime; ID int");
    plainTable(b, "Oa_Overtime",
               "ID int; F_Code text 50; F_Name text 50; F_Thing text 50; F_Dept text 50; "
               "F_ApplyDate datetime; F_YearMonth text 50; F_StartDate datetime; "
               "F_EndDate datetime; F_Hours text 50; F_Type text 50; F_Sender1 text 50; "
               "F_Sender2 text 50; F_Memo memo; F_BillDate datetime");
    plainTable(b, "Oa_House",
               "ID int; F_Name text 50; F_Type text 50; F_Tel text 50; F_Admin text 50; "
               "F_People text 255; F_Thing text 50; F_Memo memo; F_BillDate datetime");
    plainTable(b, "Oa_Keys",
               "ID int; F_Name text 50; F_BorrowMan text 50; F_BorrowDate datetime; "
               "F_UnReturn text 50; F_Memo memo; F_BillDate datetime; F_ReturnDate datetime");
    plainTable(b, "Oa_Linkman",
               "ID int; F_Inc text 50; F_Name text 50; F_Type text 50; F_Sex text 50; "
               "F_Tel text 50; F_Handset text 50; F_Email text 50; F_Fax text 50; F_QQ text 50; "
               "F_MSN text 50; F_Post text 50; F_Duty text 50; F_Address text 50; F_Memo memo; "
               "F_BillDate datetime");
    plainTable(b, "Oa_Visit",
               "ID int; F_Name text 50; F_Inc text 50; F_Visitor text 50; F_Tel text 50; "
               "F_VisitDate datetime; F_YearMonth text 50; F_Interviewee text 50; F_Memo memo; "
               "F_BillDate datetime");
    plainTable(b, "Oa_Pass",
               "ID int; F_Name text 50; F_Inc text 50; F_Passer text 50; F_Tel text 50; "
               "F_PassDate datetime; F_YearMonth text 50; F_Passer1 text 50; F_Thing text 50; "
               "F_Config text 50; F_Unit text 50; F_Number text 50; F_Memo memo; "
               "F_BillDate datetime");
}

// Piece-work and time-work wages: one row per employee and work step, with the step's and
// the employee's names; rows without a match keep empty names.
void definePieceWages(SchemaBuilder &b, const std::string &table, const std::string &steps)
{
    // One row per employee and step. F_empID is matched to YG.ID and F_GxID to the step table's
    // ID, as the provider's joins show.
    b.table(table)
            .cols("ID int; F_empID int 员工ID; F_GxID int; F_DJ float; F_SL float; F_JBGZ float; "
                  "F_Memo memo; S1 text 255; S2 text 255; F1 int; F2 int; RQ datetime")
            .key({"ID"});
    // Gx_Name is text 50 because both step tables declare F_Name text 50, and YG_Name is text 20
    // like YG.XM. For table Gz_JJGZ with steps Gz_GXu, the provider is pGz_JJGZ and its second
    // line reads "from (Gz_JJGZ A left join Gz_GXu B on A.F_GxID=B.ID)".
    b.provider("p" + table, table,
               {"select A.*,B.F_Name as Gx_Name,Y.XM as YG_Name",
                "from (" + table + " A left join " + steps + " B on A.F_GxID=B.ID)",
                "left join YG Y on A.F_empID=Y.ID"})
            .readOnly("Gx_Name text 50; YG_Name text 20");
}

void defineWages(SchemaBuilder &b)
{
    plainTable(b, "Gz_Item",
               "ID int; HH int; F_Name text 50; F_function text 250; F_Gs text 250; "
               "F_Color text 50; F1 int; F2 int; S1 text 50; S2 text 50; B1 bool; B2 bool");

    b.table("Gz_MonthZb")
            .cols("ID int; DJBH text 12; RQ datetime; F_Year int; F_Month int; F_TableName text "
                  "50; "
                  "F_CnTitle text 50; F_Creater text 50; F_BeginDate datetime; F_EndDate datetime; "
                  "S1 text 20; S2 text 8; S3 text 50; F1 int; F2 int; F3 int; uFlag int; "
                  "BillType text 20; SrcBillNo text 20; ManualBillNo text 20")
            .key({"ID"});
    b.provider("pGz_Monthzb", "Gz_MonthZb", {"select Z.*", "from Gz_MonthZb Z"});

    // Adds 45 numbered value columns after the four fixed ones: F01 to F40 are float, and F41 to
    // F45 are text 50. The leading zero keeps every name three characters long. For example, i=7
    // appends "; F07 float" and i=41 appends "; F41 text 50".
    std::string monthCols = "ZBID int; YGID int; HH int; RQ datetime";
    for (int i = 1; i <= 45; ++i)
        monthCols += "; F" + std::string(i < 10 ? "0" : "") + std::to_string(i)
                     + (i <= 40 ? " float" : " text 50");
    // The key is ZBID plus YGID, so a row is found by head and employee together.
    b.table("Gz_Month").cols(monthCols).key({"ZBID", "YGID"});
    // The comma joins with the where clause act as inner joins. A wage row whose employee is
    // missing, or whose employee's department is missing, is not delivered. A1, A2 and A3 all
    // repeat YG.JG. BH (text 10) and XM (text 20) match YG, and BMMC (text 50) matches BM.MC.
    b.provider("pGz_Month", "Gz_Month",
               {"select B.BH,B.XM,B.JG as A1,B.JG as A2,B.JG as A3,C.MC as BMMC,A.*",
                "from Gz_Month A,YG B,BM C", "where A.ygid=B.id ", "and B.bmid=C.id"})
            .readOnly("BH text 10; BMMC text 50; A3 text 60; A2 text 60; A1 text 60; XM text 20");

    b.table("Gz_GZong").cols("ID int; F_Name text 50; F1 int; S1 text 50").key({"ID"});
    b.provider("pGz_GZong", "Gz_GZong", {"select *  from Gz_GZong"});

    // Gz_GongZ and Gz_GXu share this column list. F_GzID is matched to a Gz_GZong row, as
    // pGz_GXu's join shows.
    constexpr std::string_view stepCols = "ID int; F_Name text 50; F_Dw text 255; F_GzID int; "
                                          "F1 int; S1 text 255; F_Dj decimal";
    b.table("Gz_GongZ").cols(stepCols).key({"ID"});
    b.provider("pGz_GongZ", "Gz_GongZ", {"select *", "from Gz_GongZ"});
    b.table("Gz_GXu").cols(stepCols).key({"ID"});
    // The where clause makes the join inner, so a step whose F_GzID matches no Gz_GZong row is
    // left out. GzName is text 50, like Gz_GZong.F_Name.
    b.provider(
             "pGz_GXu", "Gz_GXu",
             {"select A.*,B.F_Name as GzName", "from Gz_GXu A,Gz_GZong B", "where A.F_GzID=B.ID "})
            .readOnly("GzName text 50");

    // Gz_JJGZ takes its step names from Gz_GXu, and Gz_JSGZ from Gz_GongZ.
    definePieceWages(b, "Gz_JJGZ", "Gz_GXu");
    definePieceWages(b, "Gz_JSGZ", "Gz_GongZ");
}

} // namespace

void definePersonnel(SchemaBuilder &b)
{
    defineEmployees(b);
    definePersonnelHistory(b);
    defineOfficeRegisters(b);
    defineWages(b);
}

} // namespace ko::schema
