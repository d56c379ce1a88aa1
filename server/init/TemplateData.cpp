/*
 * Builds, once per process, the SQL insert statements that seed a new account database and the
 * system database. Small helpers quote text, render numbers and assemble inserts. Static tables
 * describe the classification tree, the operation items per object type and the function tree, and
 * the add functions turn them into rows. grantAdministratorGroup reuses funcNodes and objectItems,
 * so a node added to either table is granted to administrators as well.
 */
#include "server/init/TemplateData.h"

#include <initializer_list>
#include <string_view>

namespace ko::server {

namespace {

// Rights rows and the account set carry this company code; the client filters on it.
constexpr std::string_view companyCode = "KO";
constexpr std::string_view demoCompany = "青禾示范贸易有限公司";
constexpr std::string_view adminGroup = "系统管理组";
constexpr std::string_view grantDate = "2024-01-01";

// Quotes a value as an SQL string literal, doubling each single quote: it's becomes 'it''s'.
std::string text(std::string_view s)
{
    std::string out = "'";
    for (char c : s) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out + "'";
}

std::string number(int n)
{
    return std::to_string(n);
}

// Values are pasted in as given, so text must already have passed through text(); dates and
// booleans appear as #2024-01-01# and False, in the form the statements are translated from.
std::string insert(std::string_view table, std::string_view columns,
                   std::initializer_list<std::string> values)
{
    std::string out
            = "insert into " + std::string(table) + "(" + std::string(columns) + ") values(";
    bool first = true;
    for (const auto &v : values) {
        if (!first)
            out += ',';
        out += v;
        first = false;
    }
    return out + ")";
}

void addAdministrator(std::vector<std::string> &out)
{
    // The administrator user belongs to group 1 through gID "(1)" and gName, matching the group
    // row inserted next.
    out.push_back(insert(
            "AppUser", "ID,uCode,uName,uPassword,gID,gName",
            {"1", text("SYS"), text("系统管理员"), text(""), text("(1)"), text(adminGroup)}));
    out.push_back(
            insert("AppUserGroup", "ID,gName,gMemo,bmid", {"1", text(adminGroup), text(""), "1"}));
}

void addCompany(std::vector<std::string> &out)
{
    // A single company row, account 1, whose yes/no options are all inserted as False.
    out.push_back(insert(
            "CompanyInfo",
            "fAccountID,fBeginDate,fCurrentDate,fNatureMoney,fDefaultPrice,fIsAutoAlarm,fIsAudit,"
            "fIsMultiMoney,fversion,fCompanyName,fAddress,fTel,fLawMan,fStatus,fAuditNum,"
            "fIsOrderKC,fExcelPageSetup,fIsFSCK,fBoolean1,fBoolean2",
            {"1",
             "#2024-01-01#",
             "#2024-01-01#",
             text("人民币"),
             "0",
             "False",
             "False",
             "False",
             text("1.0"),
             text(demoCompany),
             text("示范市新河路18号"),
             text("010-00000000"),
             text("李明"),
             "0",
             "1",
             "False",
             text("1.5,1.5,1,1,0.5,0.5"),
             "False",
             "False",
             "False"}));
    // Row 1 is the root of both trees: the tree windows refuse to delete it.
    out.push_back(insert("BM", "ID,ParentCode,MC,ZT", {"1", "0", text("公司本部"), "False"}));
    out.push_back(insert("DQ", "ID,ParentCode,MC,ZT", {"1", "0", text("全部地区"), "False"}));
}

void addStaffAndMemberLevels(std::vector<std::string> &out)
{
    // IDs restart at 1 for each table: the staff kinds get 1 to 3, and the member levels again 1
    // to 3.
    int id = 0;
    for (const char *kind : {"正式员工", "试用员工", "临时员工"})
        out.push_back(insert("YGLB", "ID,MC", {number(++id), text(kind)}));

    struct Level
    {
        const char *name;
        const char *discount;
        int minPoints;
        int maxPoints;
    };
    // The point ranges meet without gaps (0–999, 1000–4999, 5000–99999); discounts go in as
    // unquoted numbers.
    static constexpr Level levels[] = {
            {"普通会员", "1", 0, 999},
            {"银卡会员", "0.95", 1000, 4999},
            {"金卡会员", "0.9", 5000, 99999},
    };
    id = 0;
    for (const auto &l : levels)
        out.push_back(insert("VIPLevel", "ID,LevelName,ZK,MinJF,MaxJF",
                             {number(++id), text(l.name), l.discount, number(l.minPoints),
                              number(l.maxPoints)}));
}

// Base-data classifications: group → classification → selectable entries. The client looks
// classifications up by name, so every classification name is unique in the tree.
struct Classification
{
    const char *name;
    std::initializer_list<const char *> entries;
};

struct ClassGroup
{
    const char *name;
    std::initializer_list<Classification> classes;
};

const ClassGroup classGroups[] = {
        {"客户管理",
         {
                 {"客户来源", {"电话营销", "网络推广", "老客户介绍", "展会", "主动上门"}},
                 {"客户状态", {"潜在客户", "意向客户", "成交客户", "流失客户"}},
                 {"信用等级", {"优", "良", "中", "差"}},
                 {"客户等级", {"重点客户", "普通客户", "一般客户"}},
                 {"客户阶段", {"初步接触", "需求确认", "方案报价", "商务谈判", "签约成交"}},
                 {"机会阶段", {"发现机会", "跟进中", "已报价", "已成交", "已放弃"}},
                 {"预期机率", {"10%", "30%", "50%", "80%", "100%"}},
                 {"回访结果", {"非常满意", "满意", "一般", "不满意"}},
                 {"客户分类", {"企业客户", "个人客户", "政府机构", "代理商"}},
                 {"合同类型", {"销售合同", "服务合同", "代理合同", "框架协议"}},
                 {"合同状态", {"待签订", "执行中", "已完成", "已终止"}},
         }},
        {"人事管理",
         {
                 {"民族", {"汉族", "回族", "满族", "蒙古族", "壮族"}},
                 {"学历", {"博士", "硕士", "本科", "大专", "高中", "初中"}},
                 {"职务", {"总经理", "部门经理", "主管", "职员"}},
                 {"技术职称", {"高级工程师", "工程师", "助理工程师", "技术员"}},
                 {"聘用形式", {"正式聘用", "合同聘用", "临时聘用", "实习"}},
                 {"录用来源", {"校园招聘", "社会招聘", "内部推荐", "人才市场"}},
                 {"专业", {"计算机", "市场营销", "财务会计", "机械制造", "行政管理"}},
                 {"学历类别", {"全日制", "成人教育", "自学考试", "网络教育"}},
                 {"政治面貌", {"中共党员", "共青团员", "民主党派", "群众"}},
                 {"奖惩项目", {"全勤奖", "优秀员工", "迟到", "旷工"}},
                 {"奖惩类型", {"嘉奖", "记功", "警告", "记过"}},
                 {"培训项目", {"入职培训", "岗位技能", "安全培训", "管理培训"}},
                 {"获得证书", {"上岗证", "职业资格证", "培训合格证"}},
                 {"考评类型", {"月度考评", "季度考评", "年度考评"}},
                 {"考评等级", {"优秀", "良好", "合格", "不合格"}},
         }},
        // The tree windows add entries only under a classification inside a group.
        {"公共资料",
         {
                 {"计量单位", {"个", "件", "台", "套", "箱", "千克"}},
         }},
};

void addClassNode(std::vector<std::string> &out, int itemType, std::string_view name, int parent)
{
    out.push_back(insert("Pub_Project", "ItemType,TypeName,ParentCode,ZT",
                         {number(itemType), text(name), number(parent), "False"}));
}

void addClassifications(std::vector<std::string> &out)
{
    // One counter numbers groups, classifications and entries alike, so each ItemType is unique
    // across the tree and each parent is numbered before its children. The first group gets 1, its
    // first classification 2, that classification's five entries 3 to 7, and the next
    // classification 8.
    int next = 0;
    for (const auto &group : classGroups) {
        const int groupType = ++next;
        // Groups have parent 0, the top of the tree.
        addClassNode(out, groupType, group.name, 0);
        for (const auto &cls : group.classes) {
            const int classType = ++next;
            addClassNode(out, classType, cls.name, groupType);
            // Entries are leaves: no node takes their number as its parent.
            for (const char *entry : cls.entries)
                addClassNode(out, ++next, entry, classType);
        }
    }
}

// Operation items per object type, shown as grantable items of each function.
struct FuncItem
{
    const char *no;
    const char *name;
    const char *desc;
};

struct ObjectItems
{
    const char *objectType;
    std::initializer_list<FuncItem> items;
};

const ObjectItems objectItems[] = {
        {"Base",
         {{"Browse", "浏览", "查看资料"},
          {"Add", "增加", "增加资料"},
          {"Modify", "修改", "修改资料"},
          {"Delete", "删除", "删除资料"},
          {"Print", "打印", "打印列表"},
          {"Export", "导出", "导出列表"}}},
        {"System", {{"Browse", "浏览", "打开设置窗口"}, {"Modify", "修改", "保存设置"}}},
        {"Action", {{"Run", "执行", "执行此功能"}}},
        {"Report",
         {{"Browse", "浏览", "查看报表"},
          {"Print", "打印", "打印报表"},
          {"Export", "导出", "导出报表"}}},
};

// The function tree of this edition: grouping nodes without object, and one node per
// main-window menu entry that rights can lock.
struct FuncNode
{
    const char *no;
    const char *name;
    const char *prev;
    const char *objectType;
    const char *objectName;
};

const FuncNode funcNodes[] = {
        {"01", "基础资料", "", "", ""},
        {"0101", "Excel数据导入", "01", "Action", "mnuDataIn"},
        {"0102", "基本资料", "01", "Base", "mnuBase"},
        {"0103", "地区资料", "01", "Base", "mnuDq"},
        {"0104", "部门资料", "01", "Base", "mnuBm"},
        {"0105", "员工资料", "01", "Base", "mnuYg"},
        {"02", "系统管理", "", "", ""},
        {"0201", "用户管理", "02", "System", "mnuUser"},
        {"0202", "系统设置", "02", "System", "mnuSystemSet"},
        {"0203", "帐套管理", "02", "System", "mnuAcount"},
        {"0204", "权限设置", "02", "System", "mnuPopedom"},
        {"03", "客户管理", "", "", ""},
        {"0301", "增加客户", "03", "Action", "mnuItem_New"},
        {"0302", "修改客户", "03", "Action", "mnuItem_Edit"},
        {"0303", "删除客户", "03", "Action", "mnuItem_Del"},
        {"0304", "导入客户", "03", "Action", "mnuItem_Import"},
        {"04", "统计报表", "", "", ""},
        {"0401", "客户统计分析", "04", "Report", "mnuTjfx"},
        {"0402", "报表", "04", "Report", "mnuReport"},
};

void addFunctionItems(std::vector<std::string> &out)
{
    for (const auto &object : objectItems) {
        int index = 0;
        for (const auto &item : object.items) {
            ++index;
            // IndexNo restarts for each object type and is padded to two digits: 1 gives "01", 10
            // gives "10".
            const std::string indexNo = (index < 10 ? "0" : "") + number(index);
            out.push_back(insert("Sys_FuncItem",
                                 "ObjectType,IndexNo,FuncItemNo,FuncItemName,PrevItemNo,"
                                 "FuncItemDesc",
                                 {text(object.objectType), text(indexNo), text(item.no),
                                  text(item.name), text(""), text(item.desc)}));
        }
    }
}

// All item numbers of an object type, comma-joined as the rights screen stores them.
std::string allItemsOf(std::string_view objectType)
{
    // For "Base" this gives "Browse,Add,Modify,Delete,Print,Export"; a type not in objectItems,
    // such as the empty one, gives an empty string.
    std::string out;
    for (const auto &object : objectItems)
        if (object.objectType == objectType)
            for (const auto &item : object.items)
                out += (out.empty() ? "" : ",") + std::string(item.no);
    return out;
}

void addFunctionTree(std::vector<std::string> &out)
{
    // Node numbers add two digits per level, and PrevNodeNo holds the parent's number, or is empty
    // for a top node.
    for (const auto &node : funcNodes)
        out.push_back(insert("Sys_FuncTree_erp",
                             "FuncNodeNo,FuncNodeName,PrevNodeNo,ObjectType,ObjectName",
                             {text(node.no), text(node.name), text(node.prev),
                              text(node.objectType), text(node.objectName)}));
}

// The administrator group may use every function; the SYS user needs no rights rows.
void grantAdministratorGroup(std::vector<std::string> &out)
{
    for (const auto &node : funcNodes) {
        // Grouping nodes have no object and get no right, so the 19 nodes yield 15 rows.
        if (std::string_view(node.objectName).empty())
            continue;
        // UserGroupNo 1 is the administrator group, and FuncItems grants every item of the node's
        // object type.
        out.push_back(insert("Sys_GroupFuncRight",
                             "CompanyCode,UserGroupNo,FuncNodeNo,ObjectName,FuncItems,GrantDate",
                             {text(companyCode), "1", text(node.no), text(node.objectName),
                              text(allItemsOf(node.objectType)), text(grantDate)}));
    }
}

} // namespace

const std::vector<std::string> &templateAccountStatements()
{
    // The lambda runs once, on the first call; later calls return the same vector.
    static const std::vector<std::string> statements = [] {
        std::vector<std::string> out;
        addAdministrator(out);
        addCompany(out);
        addStaffAndMemberLevels(out);
        addClassifications(out);
        addFunctionItems(out);
        addFunctionTree(out);
        grantAdministratorGroup(out);
        return out;
    }();
    // A reference to the static is returned, valid for the rest of the program.
    return statements;
}

const std::vector<std::string> &systemDatabaseStatements()
{
    // Account number 001 is the account set whose database DataFolder copies from the template.
    static const std::vector<std::string> statements = {
            insert("Act_KOSys", "CompanyCode,AccountNo,AccountName,CompanyName",
                   {text(companyCode), text("001"), text("演示帐套"), text(demoCompany)}),
    };
    return statements;
}

} // namespace ko::server
