/*
 * Declares a table and a provider for each entry of areaProviders, plus the audit list
 * Inv_ItemList. Tables get one of three standard column sets, chosen by name. A name ending in ZB
 * is a bill head. A name whose name-plus-ZB is also listed is a bill line. Anything else is master
 * data. Several providers read the same table, so each table is declared once, at its first entry,
 * with names compared without regard to ASCII case.
 */
#include "shared/schema/SchemaBuilder.h"
#include "shared/schema/SchemaDefinitions.h"

#include <string>
#include <string_view>
#include <vector>

namespace ko::schema {

namespace {

// Purchasing, sales, stock, production, fixed assets, property management and catering.
// No screen of this client uses them; the server publishes them for the other editions.
struct AreaProvider
{
    // The provider name to register; its query becomes "select * from " followed by the table.
    std::string_view provider;
    std::string_view table; ///< the table its query reads first and its changes go to
};

// Order matters: a table shared by several entries is declared with the spelling of its first
// entry. For example, SJZL from pHpSjXx is used rather than Sjzl from pSjzl.
constexpr AreaProvider areaProviders[] = {
        {"pGys", "GYS"},
        {"pZh", "ZH"},
        {"pSfkfs", "SFKFS"},
        {"pSrzclb", "SRZCLB"},
        {"pCk", "CK"},
        {"pHplb", "HPLB"},
        {"pCyjsdw", "CYJSDW"},
        {"pHphsff", "HPHSFF"},
        {"pHp", "HP"},
        {"pQtkcbdlx", "QTKCBDLX"},
        {"pHpCkXx", "CK"},
        {"pHpSjXx", "SJZL"},
        {"pHpkc", "HPKC"},
        {"pHpsj", "HPSJ"},
        {"pCgddzb", "CGDDZB"},
        {"pCgdd", "CGDD"},
        {"pCgshzb", "CGSHZB"},
        {"pCgsh", "CGSH"},
        {"pCgddHelp", "CGDDZB"},
        {"pCgfkzb", "CGFKZB"},
        {"pCgfk", "CGFK"},
        {"pCgthzb", "CGTHZB"},
        {"pCgth", "CGTH"},
        {"pXsddzb", "XSDDZB"},
        {"pXsdd", "XSDD"},
        {"pXskdzb", "XSKDZB"},
        {"pXskd", "XSKD"},
        {"pXsddHelp", "XSDDZB"},
        {"pXsskzb", "XSSKZB"},
        {"pXssk", "XSSK"},
        {"pXsthzb", "XSTHZB"},
        {"pXsth", "XSTH"},
        {"pLl", "LL"},
        {"pLlzb", "LLZB"},
        {"pTl", "TL"},
        {"pTlzb", "TLZB"},
        {"pCpjc", "CPJC"},
        {"pCpjczb", "CPJCZB"},
        {"pKcpd", "KCPD"},
        {"pKcpdzb", "KCPDZB"},
        {"pChtj", "CHTJ"},
        {"pChtjzb", "CHTJZB"},
        {"pCkdb", "CKDB"},
        {"pCkdbzb", "CKDBZB"},
        {"pQtkcbd", "QTKCBD"},
        {"pQtkcbdzb", "QTKCBDZB"},
        {"pFykzzb", "FYKZZB"},
        {"pFykz", "FYKZ"},
        {"pQtsrzb", "QTSRZB"},
        {"pQtsr", "QTSR"},
        {"pYhckqk", "YHCKQK"},
        {"pXskdHelp", "XSKDZB"},
        {"pCgshHelp", "CGSHZB"},
        {"pThgc", "THGC"},
        {"pSjzl", "Sjzl"},
        {"pSC_scjhZB", "SC_SCJHZB"},
        {"pSC_scjh", "SC_SCJH"},
        {"pSC_wlxqjhZB", "SC_WLXQJHZB"},
        {"pSC_wlxqjh", "SC_WLXQJH"},
        {"pSC_cgjhZB", "SC_CGJHZB"},
        {"pSC_cgjh", "SC_CGJH"},
        {"pCj", "Cj"},
        {"pSC_Bomzb", "SC_BOMZB"},
        {"pSC_Bom", "SC_BOM"},
        {"pSC_ProduceOrderZB", "SC_ProduceOrderZB"},
        {"pSC_ProduceOrder", "SC_ProduceOrder"},
        {"pZC_Item", "zc_item"},
        {"pZC_Change", "zc_bg"},
        {"pZC_Clear", "zc_ql"},
        {"pZC_JieChu", "zc_jc"},
        {"pZC_Print", "zc_item"},
        {"pZC_wx", "zc_wx"},
        {"pZC_Gh", "zc_gh"},
        {"pZC_Move", "zc_zy"},
        {"pZC_Project", "zc_ItemType"},
        {"pXiaoqu", "Wy_xiaoqu"},
        {"pZHTS", "Wy_ZHTS"},
        {"pClientRoom", "Wy_ClientRoom"},
        {"pPublicSet", "Wy_PublicSet"},
        {"pCarPos", "Wy_CarPos"},
        {"pGoods", "Wy_Goods"},
        {"pCltCarPos", "Wy_CltCarPos"},
        {"pCltFyRec", "Wy_CltFyRec"},
        {"pCltFkRec", "Wy_CltFkRec"},
        {"pWy_ZHBX", "Wy_ZHBX"},
        {"pWy_ZHBXzb", "Wy_ZHBXzb"},
        {"pCltSearch", "Wy_ClientRoom"},
        {"pWy_SBWX", "Wy_SBWX"},
        {"pWy_SBWXzb", "Wy_SBWXzb"},
        {"pWy_Project", "Wy_Project"},
        {"pSC_WtjgZB", "SC_WtjgZB"},
        {"pSC_Wtjg", "SC_Wtjg"},
        {"pZC_ProjectPlanning_1", "zc_ProjectPlanning_1"},
        {"pLskd", "LSKD"},
        {"pLskdzb", "LSKDZB"},
        {"pCY_House", "CY_House"},
        {"pCY_HouseTable", "CY_HouseTable"},
        {"pCY_KDZB", "CY_KDZB"},
        {"pCY_KD", "CY_KD"},
        {"pCY_YD", "CY_YD"},
        {"pHPHSFS", "HPHSFS"},
        {"pHp_Pict", "hp_pict"},
        {"pCgsqzb", "CGSQZB"},
        {"pCgsq", "CGSQ"},
        {"pCkzzzb", "CKZZZB"},
        {"pCkzz", "CKZZ"},
};

// Master data: numbered, named records.
constexpr std::string_view masterColumns = "ID int; BH text 20 编号; MC text 50 名称; ZT bool; "
                                           "BZ text 255 备注; S1 text 50; S2 text 50; F1 float; "
                                           "F2 float";
// Bill heads ("…ZB"): one per document, with its number, date and audit level reached.
constexpr std::string_view headColumns = "ID int; DJBH text 20 单据编号; RQ datetime 日期; "
                                         "uFlag int 状态; BZ text 255 备注; S1 text 50; "
                                         "S2 text 50; F1 float; F2 float";
// Bill lines: belong to their head through ZBID.
constexpr std::string_view lineColumns = "ID int; ZBID int; HH int; HPID int; SL float 数量; "
                                         "DJ float 单价; JE float 金额; BZ text 255 备注; "
                                         "S1 text 50; S2 text 50; F1 float; F2 float";

// Columns that queries of this client name beyond the standard set: the reference checks
// before a region or department is deleted look at suppliers and warehouses.
struct ExtraColumns
{
    std::string_view table;
    std::string_view columns;
};
// defineAreaTable appends these columns to the standard set when the table name matches, ignoring
// case. GYS thereby gets DQID and CK gets BMID.
constexpr ExtraColumns extraColumns[] = {
        {"GYS", "DQID int 所属地区"},
        {"CK", "BMID int 所属部门"},
};

// True for names longer than two characters that end in ZB in any case, e.g. SC_WtjgZB and
// Wy_ZHBXzb. The name ZB on its own does not count.
bool endsWithZb(std::string_view name)
{
    return name.size() > 2 && sameName(name.substr(name.size() - 2), "ZB");
}

// A name counts as a line table when some entry's table is that name plus ZB. CGDD does, because
// CGDDZB is listed; HPKC does not, because no HPKCZB appears.
bool hasHeadTable(std::string_view name)
{
    for (const auto &entry : areaProviders)
        if (endsWithZb(entry.table)
            && sameName(entry.table.substr(0, entry.table.size() - 2), name))
            return true;
    return false;
}

// Heads are checked first, so a name ending in ZB always gets headColumns. Examples: CGSHZB gets
// headColumns, CGSH gets lineColumns and GYS gets masterColumns.
std::string_view columnsFor(std::string_view table)
{
    if (endsWithZb(table))
        return headColumns;
    return hasHeadTable(table) ? lineColumns : masterColumns;
}

// cols, the extra cols and key all act on the table just created, so the extra columns land in the
// same table. key comes last because it throws if ID is not yet among the columns; every standard
// set has one.
void defineAreaTable(SchemaBuilder &b, std::string_view table)
{
    b.table(std::string(table)).cols(columnsFor(table));
    for (const auto &extra : extraColumns)
        if (sameName(extra.table, table))
            b.cols(extra.columns);
    b.key({"ID"});
}

} // namespace

void defineOtherAreas(SchemaBuilder &b)
{
    // Table names already declared. The views point into areaProviders, which has static storage.
    std::vector<std::string_view> defined;
    for (const auto &entry : areaProviders) {
        bool known = false;
        for (auto t : defined)
            known = known || sameName(t, entry.table);
        // table() appends unconditionally, so without this check a shared table such as CK or
        // CGDDZB would get a second TableDef with the same name.
        if (!known) {
            defineAreaTable(b, entry.table);
            defined.push_back(entry.table);
        }
        const std::string table(entry.table);
        // Every entry gets its provider, including entries whose table is shared. The query uses
        // the entry's own spelling of the table.
        b.provider(std::string(entry.provider), table, {"select * from " + table});
    }

    // Audited bills of every area; the settings screen refuses to change the number of audit
    // levels while it holds rows.
    b.table("Inv_ItemList")
            .cols("ID int; ObjectName text 50; BillID int; BillNo text 20; uFlag int; "
                  "uName text 20; RQ datetime")
            .key({"ID"});
}

} // namespace ko::schema
