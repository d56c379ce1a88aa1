/*
 * Builds the rows of a demo account database as a list of insert statements, with every random
 * choice drawn from m_random, which the constructor seeds. statements() runs the add steps in a
 * fixed order, and each step reads the state the earlier ones leave behind. addRegions fills
 * m_places, addDepartments fills m_departments for departmentId(), and addEmployees fills
 * m_employees. Customers then use those places and the active salesmen, and users take the
 * department heads. Customer records keep pointers into m_places and m_employees, which stay valid
 * because neither vector grows once customers are being made. Every date is counted back from
 * referenceDate().
 */
#include "tools/demodata/DemoDataGenerator.h"

#include "tools/demodata/InsertBuilder.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace ko::tools {

namespace {

// A written character with its syllable; the syllables give mnemonic codes and web names.
struct Syllable
{
    const char *text;
    // Lower-case ASCII, with a blank between syllables. initials() depends on both.
    const char *pinyin;
};

const std::vector<Syllable> surnames = {
        {"王", "wang"},  {"李", "li"},   {"张", "zhang"}, {"刘", "liu"},  {"陈", "chen"},
        {"杨", "yang"},  {"赵", "zhao"}, {"黄", "huang"}, {"周", "zhou"}, {"吴", "wu"},
        {"徐", "xu"},    {"孙", "sun"},  {"胡", "hu"},    {"朱", "zhu"},  {"高", "gao"},
        {"林", "lin"},   {"何", "he"},   {"郭", "guo"},   {"马", "ma"},   {"罗", "luo"},
        {"梁", "liang"}, {"宋", "song"}, {"郑", "zheng"}, {"谢", "xie"},  {"韩", "han"},
        {"唐", "tang"},  {"冯", "feng"}, {"董", "dong"},  {"萧", "xiao"}, {"程", "cheng"},
};
const std::vector<Syllable> maleNames = {
        {"伟", "wei"},  {"强", "qiang"}, {"磊", "lei"}, {"军", "jun"},  {"洋", "yang"},
        {"勇", "yong"}, {"杰", "jie"},   {"涛", "tao"}, {"明", "ming"}, {"超", "chao"},
        {"刚", "gang"}, {"建", "jian"},  {"浩", "hao"}, {"鹏", "peng"}, {"宇", "yu"},
        {"文", "wen"},  {"志", "zhi"},   {"斌", "bin"},
};
const std::vector<Syllable> femaleNames = {
        {"芳", "fang"}, {"娜", "na"},   {"敏", "min"},  {"静", "jing"}, {"丽", "li"},
        {"艳", "yan"},  {"娟", "juan"}, {"霞", "xia"},  {"婷", "ting"}, {"欣", "xin"},
        {"雪", "xue"},  {"琳", "lin"},  {"颖", "ying"}, {"倩", "qian"}, {"慧", "hui"},
};
const std::vector<Syllable> brandFirst = {
        {"恒", "heng"},  {"瑞", "rui"}, {"禾", "he"},    {"锦", "jin"},  {"泰", "tai"},
        {"鼎", "ding"},  {"嘉", "jia"}, {"宏", "hong"},  {"凯", "kai"},  {"润", "run"},
        {"晟", "sheng"}, {"越", "yue"}, {"朗", "lang"},  {"启", "qi"},   {"誉", "yu"},
        {"骏", "jun"},   {"澜", "lan"}, {"翔", "xiang"}, {"铭", "ming"}, {"昊", "hao"},
        {"卓", "zhuo"},  {"沐", "mu"},  {"森", "sen"},   {"岚", "lan"},
};
const std::vector<Syllable> brandSecond = {
        {"远", "yuan"},  {"辰", "chen"}, {"丰", "feng"}, {"信", "xin"},   {"达", "da"},
        {"盛", "sheng"}, {"源", "yuan"}, {"通", "tong"}, {"安", "an"},    {"和", "he"},
        {"川", "chuan"}, {"腾", "teng"}, {"邦", "bang"}, {"诚", "cheng"}, {"维", "wei"},
        {"博", "bo"},    {"拓", "tuo"},  {"峰", "feng"}, {"策", "ce"},    {"驰", "chi"},
};
// The multi-syllable pinyin give one initial per syllable, so "ke ji" becomes "KJ" in a customer's
// code.
const std::vector<Syllable> industries = {
        {"科技", "ke ji"},
        {"电子", "dian zi"},
        {"机械", "ji xie"},
        {"贸易", "mao yi"},
        {"建材", "jian cai"},
        {"食品", "shi pin"},
        {"物流", "wu liu"},
        {"医疗器械", "yi liao qi xie"},
        {"化工", "hua gong"},
        {"服饰", "fu shi"},
        {"印务", "yin wu"},
        {"家具", "jia ju"},
        {"软件", "ruan jian"},
        {"环保", "huan bao"},
        {"文化传媒", "wen hua chuan mei"},
        {"餐饮管理", "can yin guan li"},
};
const std::vector<std::string> companyForms
        = {"有限公司", "有限公司", "有限责任公司", "股份有限公司"};
const std::vector<std::string> roads
        = {"建设路", "人民路", "解放路", "新华路", "科技园路", "滨江大道",
           "创业路", "东风路", "青年路", "光明路", "和平街",   "长江路"};
const std::vector<std::string> banks = {"汇通银行", "兴联银行", "泰和银行", "丰源农商银行"};
const std::vector<std::string> remarks
        = {"年底集中采购", "要求开具增值税专用发票", "付款周期较长，注意回款", "老客户，合作稳定",
           "对价格敏感",   "需提前预约送货时间"};
const std::vector<std::string> products
        = {"办公设备",     "年度维保服务", "管理软件实施", "原材料供应", "仓储配送服务",
           "宣传物料印制", "检测仪器",     "定制家具",     "网络设备",   "包装材料"};
const std::vector<std::string> positions
        = {"总经理", "采购经理", "财务主管", "行政主管", "技术总监", "销售经理", "采购专员"};
const std::vector<std::string> contactDepartments
        = {"总经办", "采购部", "财务部", "行政部", "技术部"};
const std::vector<std::string> visitContents = {
        "电话回访产品使用情况，客户反映运行稳定", "上门检查设备运行，更换易损件",
        "回访售后服务满意度，记录改进建议",       "为客户新员工讲解操作流程",
        "处理发货延迟的投诉，已协调补发",         "节前走访，了解下季度采购计划",
};
const std::vector<std::string> provinces
        = {"江苏", "浙江", "河北", "四川", "广东", "山东", "湖南", "河南", "安徽", "湖北"};
// Three prefix digits plus the eight added by mobile() make an eleven-digit number.
const std::vector<std::string> mobilePrefixes = {"135", "138", "139", "158", "186", "188"};

// Values of the classification lists that every new account database holds.
const std::vector<std::string> sources = {"电话营销", "网络推广", "老客户介绍", "展会", "主动上门"};
const std::vector<std::string> credits = {"优", "良", "良", "中", "中", "差"};
const std::vector<std::string> phases
        = {"初步接触", "需求确认", "方案报价", "商务谈判", "签约成交"};
const std::vector<std::string> chanceStages = {"发现机会", "跟进中", "已报价", "已成交", "已放弃"};
const std::vector<std::string> chances = {"10%", "30%", "50%", "80%", "100%"};
const std::vector<std::string> visitResults = {"非常满意", "满意", "满意", "一般", "不满意"};
const std::vector<std::string> contractTypes = {"销售合同", "服务合同", "代理合同", "框架协议"};
const std::vector<std::string> educations = {"硕士", "本科", "本科", "大专", "大专", "高中"};
const std::vector<std::string> nations = {"汉族", "汉族", "汉族", "汉族", "回族", "满族"};
const std::vector<std::string> politics = {"中共党员", "共青团员", "群众", "群众"};
const std::vector<std::string> majors = {"计算机", "市场营销", "财务会计", "机械制造", "行政管理"};
// Customer::status holds one of these as a std::string, so the comparisons with them match by
// content. The status decides which history rows addCustomers writes.
constexpr const char *statusProspect = "潜在客户";
constexpr const char *statusInterested = "意向客户";
constexpr const char *statusCustomer = "成交客户";
constexpr const char *statusLost = "流失客户";

// Regions below the root region 1: large areas, provinces, cities and districts. A row
// without area code takes its parent's.
struct RegionSeed
{
    const char *name;
    // The parent must appear earlier in the list, because IDs and the upward walk in addRegions
    // follow list positions.
    int parent; // index in the list, -1: the root region
    // Prepended on the walk from a leaf to the root, so a leaf's address reads from the widest
    // region down.
    const char *addressPart;
    // The first non-empty area code on that walk wins. It also sets the post prefix and the city
    // name.
    const char *areaCode;
    const char *postPrefix;
};

// Region n of this list gets ID firstRegionId + n. For example, 华东 gets 2 and 上海 gets 3, and 浦东
// gets 4 with ParentCode 3.
const RegionSeed regionSeeds[] = {
        {"华东", -1, "", "", ""},
        {"上海", 0, "上海市", "021", "200"},
        {"浦东", 1, "浦东新区", "", ""},
        {"闵行", 1, "闵行区", "", ""},
        {"江苏", 0, "江苏省", "", ""},
        {"南京", 4, "南京市", "025", "210"},
        {"苏州", 4, "苏州市", "0512", "215"},
        {"浙江", 0, "浙江省", "", ""},
        {"杭州", 7, "杭州市", "0571", "310"},
        {"宁波", 7, "宁波市", "0574", "315"},
        {"华北", -1, "", "", ""},
        {"北京", 10, "北京市", "010", "100"},
        {"海淀", 11, "海淀区", "", ""},
        {"朝阳", 11, "朝阳区", "", ""},
        {"天津", 10, "天津市", "022", "300"},
        {"河北", 10, "河北省", "", ""},
        {"石家庄", 15, "石家庄市", "0311", "050"},
        {"华南", -1, "", "", ""},
        {"广东", 17, "广东省", "", ""},
        {"广州", 18, "广州市", "020", "510"},
        {"深圳", 18, "深圳市", "0755", "518"},
        {"福建", 17, "福建省", "", ""},
        {"厦门", 21, "厦门市", "0592", "361"},
        {"西南", -1, "", "", ""},
        {"四川", 23, "四川省", "", ""},
        {"成都", 24, "成都市", "028", "610"},
        {"重庆", 23, "重庆市", "023", "400"},
};
constexpr int firstRegionId = 2; // after the root region of the template

struct DepartmentSeed
{
    const char *name;
    const char *parent; // nullptr: below the root department 1
    // The number of employees made for the department. The first of them becomes its head.
    int staff;
    // Marks the employees as salesmen, who are the only ones a customer can be assigned to.
    bool sales;
};

// A parent must come before its children, since addDepartments looks the parent up by name while
// adding. The departments get IDs 2 to 10 in list order.
const DepartmentSeed departmentSeeds[] = {
        {"总经理办公室", nullptr, 2, false}, {"销售部", nullptr, 1, true},
        {"销售一部", "销售部", 6, true},     {"销售二部", "销售部", 6, true},
        {"市场部", nullptr, 5, false},       {"客服部", nullptr, 5, false},
        {"财务部", nullptr, 3, false},       {"行政人事部", nullptr, 3, false},
        {"技术部", nullptr, 4, false},
};

// Upper-cases the first letter of each blank-separated syllable by ASCII arithmetic, so "zhang"
// gives "Z" and "yi liao qi xie" gives "YLQX". Leading or doubled blanks add nothing.
std::string initials(std::string_view pinyin)
{
    std::string out;
    bool start = true;
    for (char c : pinyin) {
        if (start && c != ' ')
            out += static_cast<char>(c - 'a' + 'A');
        start = c == ' ';
    }
    return out;
}

std::string withoutBlanks(std::string_view pinyin)
{
    std::string out;
    for (char c : pinyin)
        if (c != ' ')
            out += c;
    return out;
}

// User groups beside the template's administrators (group 1), each in a department. The
// rights name nodes of the function tree with the items granted there.
struct Grant
{
    // A node of the function tree. The text and the two fields below are written as they stand
    // into Sys_GroupFuncRight.
    const char *node;
    const char *object;
    // Comma-separated items granted on the node.
    const char *items;
};

struct GroupSeed
{
    const char *name;
    const char *department;
    const char *memo;
    std::vector<Grant> grants;
};

// Grants shared by several groups.
const Grant browseRegions{"0103", "mnuDq", "Browse,Print"};
const Grant readCustomers{"0102", "mnuBase", "Browse"};
const Grant editCustomer{"0302", "mnuItem_Edit", "Run"};
const Grant customerReport{"0401", "mnuTjfx", "Browse,Print"};

// A group's ID is firstGroupId plus its index here, so 经理组 is 2 and 人事组 is 7. addGroupsAndUsers
// and addRights both depend on this order. Each department name must be in departmentSeeds, or
// departmentId throws.
const std::vector<GroupSeed> groupSeeds = {
        {"经理组",
         "总经理办公室",
         "公司管理层，可查看全部业务资料",
         {{"0102", "mnuBase", "Browse,Add,Modify,Delete,Print,Export"},
          {"0103", "mnuDq", "Browse,Add,Modify,Delete,Print,Export"},
          {"0104", "mnuBm", "Browse,Add,Modify,Delete,Print,Export"},
          {"0105", "mnuYg", "Browse,Print,Export"},
          {"0201", "mnuUser", "Browse"},
          {"0202", "mnuSystemSet", "Browse"},
          {"0301", "mnuItem_New", "Run"},
          editCustomer,
          {"0303", "mnuItem_Del", "Run"},
          {"0304", "mnuItem_Import", "Run"},
          {"0401", "mnuTjfx", "Browse,Print,Export"},
          {"0402", "mnuReport", "Browse,Print,Export"}}},
        {"销售组",
         "销售部",
         "业务员维护自己的客户与跟进记录",
         {readCustomers,
          browseRegions,
          {"0301", "mnuItem_New", "Run"},
          editCustomer,
          customerReport}},
        {"市场组",
         "市场部",
         "市场推广，负责导入潜在客户",
         {{"0101", "mnuDataIn", "Run"},
          {"0102", "mnuBase", "Browse,Add,Modify"},
          browseRegions,
          {"0301", "mnuItem_New", "Run"},
          editCustomer,
          {"0304", "mnuItem_Import", "Run"},
          customerReport,
          {"0402", "mnuReport", "Browse"}}},
        {"客服组", "客服部", "售后回访与客户维护", {readCustomers, editCustomer, customerReport}},
        {"财务组",
         "财务部",
         "查看客户资料与统计报表",
         {{"0102", "mnuBase", "Browse,Print,Export"},
          {"0105", "mnuYg", "Browse"},
          customerReport,
          {"0402", "mnuReport", "Browse,Print,Export"}}},
        {"人事组",
         "行政人事部",
         "维护部门与员工资料",
         {{"0104", "mnuBm", "Browse,Add,Modify,Delete,Print,Export"},
          {"0105", "mnuYg", "Browse,Add,Modify,Delete,Print,Export"},
          {"0201", "mnuUser", "Browse"}}},
};
constexpr int firstGroupId = 2; // after the template's administrators

// Users: the head of a department, in the groups named (the first is the group of his
// department).
struct UserSeed
{
    const char *department;
    // Names matched against groupSeeds. Their IDs make up the user's gID.
    std::vector<const char *> groups;
};

// Each entry yields one user, with IDs 2 to 9 after the template's SYS.
const std::vector<UserSeed> userSeeds = {
        {"总经理办公室", {"经理组"}},     {"销售部", {"经理组", "销售组"}},
        {"销售一部", {"销售组"}},         {"销售二部", {"销售组"}},
        {"市场部", {"市场组", "销售组"}}, {"客服部", {"客服组"}},
        {"财务部", {"财务组"}},           {"行政人事部", {"人事组", "经理组"}},
};

} // namespace

DemoDataGenerator::DemoDataGenerator(std::uint64_t seed)
    : m_random(seed)
{}

// Fixed, so the generated dates do not depend on the day the tool runs.
DemoDate DemoDataGenerator::referenceDate()
{
    return DemoDate::fromYmd(2025, 6, 30);
}

// Ends every statement, the last included, with a newline. No statements give an empty string.
std::string DemoDataGenerator::fileText(const std::vector<std::string> &statements)
{
    std::string out;
    for (const auto &s : statements)
        out += s + "\n";
    return out;
}

// The order matters. Departments must exist before employees, places and salesmen before
// customers, and heads before users. The group order must match between groups and rights.
std::vector<std::string> DemoDataGenerator::statements()
{
    m_out.clear();
    addRegions();
    addDepartments();
    addEmployees();
    addMemberCards();
    addCustomers();
    addGroupsAndUsers();
    addRights();
    return m_out;
}

void DemoDataGenerator::emit(const InsertBuilder &insert)
{
    m_out.push_back(insert.statement());
}

// The name is a surname plus one or two given characters, which may repeat. The code holds the
// initials. The login is the full surname pinyin plus the first letter of each given syllable. For
// example, 张 + 伟 + 明 gives "张伟明", code "ZWM" and login "zhangwm".
DemoDataGenerator::Person DemoDataGenerator::person()
{
    Person p;
    p.female = m_random.chance(45);
    const auto &given = p.female ? femaleNames : maleNames;
    const Syllable &surname = m_random.pick(surnames);
    std::vector<Syllable> parts = {m_random.pick(given)};
    if (m_random.chance(60))
        parts.push_back(m_random.pick(given));
    p.name = surname.text;
    p.code = initials(surname.pinyin);
    p.login = surname.pinyin;
    for (const auto &s : parts) {
        p.name += s.text;
        p.code += initials(s.pinyin);
        p.login += s.pinyin[0];
    }
    return p;
}

std::string DemoDataGenerator::anyDigits(int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += static_cast<char>('0' + m_random.below(10));
    return out;
}

std::string DemoDataGenerator::mobile()
{
    return m_random.pick(mobilePrefixes) + anyDigits(8);
}

// For example, "人民路123号", sometimes followed by a room such as "B座1205室". The building letter is A
// to D, the floor between(2, 28), a literal "0", then a room digit from between(1, 9).
std::string DemoDataGenerator::street()
{
    std::string out = m_random.pick(roads) + std::to_string(m_random.between(1, 999)) + "号";
    if (m_random.chance(40))
        out += std::string(1, static_cast<char>('A' + m_random.below(4))) + "座"
               + std::to_string(m_random.between(2, 28)) + "0"
               + std::to_string(m_random.between(1, 9)) + "室";
    return out;
}

// Goes back from the reference date by between(0, maxDaysBack) days.
DemoDate DemoDataGenerator::pastDate(int maxDaysBack)
{
    return referenceDate().plusDays(-m_random.between(0, maxDaysBack));
}

// Dates of one customer's history, oldest first, all within the last two years.
std::vector<DemoDate> DemoDataGenerator::pastDates(int count)
{
    std::vector<DemoDate> out;
    for (int i = 0; i < count; ++i)
        out.push_back(pastDate(729));
    // Sorting is needed because addProgress treats the last date as the newest record, and
    // contract serials then follow signing order.
    std::sort(out.begin(), out.end());
    return out;
}

// A linear search over the departments added so far. A name not yet added throws just like an
// unknown one.
int DemoDataGenerator::departmentId(const std::string &name) const
{
    for (const auto &[deptName, id] : m_departments)
        if (deptName == name)
            return id;
    throw std::logic_error("unknown department " + name);
}

// Only active employees count. The reference points into m_employees, which is complete before any
// caller runs.
const DemoDataGenerator::Employee &DemoDataGenerator::anyEmployeeOf(int department)
{
    std::vector<const Employee *> staff;
    for (const auto &e : m_employees)
        if (e.department == department && e.active)
            staff.push_back(&e);
    return *m_random.pick(staff);
}

void DemoDataGenerator::addRegions()
{
    // A region with any child is not a leaf and gets no Place.
    std::vector<bool> hasChildren(std::size(regionSeeds), false);
    for (const auto &r : regionSeeds)
        if (r.parent >= 0)
            hasChildren[static_cast<std::size_t>(r.parent)] = true;
    for (std::size_t i = 0; i < std::size(regionSeeds); ++i) {
        const RegionSeed &r = regionSeeds[i];
        const int id = firstRegionId + static_cast<int>(i);
        // Top-level seeds hang below the template's root region 1.
        const int parentId = r.parent < 0 ? 1 : firstRegionId + r.parent;
        emit(InsertBuilder("DQ")
                     .number("ID", id)
                     .number("ParentCode", parentId)
                     .text("MC", r.name)
                     .flag("ZT", false));
        if (hasChildren[i])
            continue; // customers lie in the smallest regions
        // A customer's address, phone and post code come from the region and its parents.
        Place place{id, "", "", "", ""};
        // Walks from the leaf through its parents to the top. For 浦东 this gives the address
        // "上海市浦东新区", area code "021", post prefix "200" and city "上海". For 南京 it gives "江苏省南京市"
        // and "025".
        for (int k = static_cast<int>(i); k >= 0; k = regionSeeds[k].parent) {
            place.address = regionSeeds[k].addressPart + place.address;
            if (place.areaCode.empty()) {
                place.areaCode = regionSeeds[k].areaCode;
                place.postPrefix = regionSeeds[k].postPrefix;
                place.city = regionSeeds[k].name;
            }
        }
        m_places.push_back(place);
    }
}

void DemoDataGenerator::addDepartments()
{
    // The first pre-increment gives ID 2.
    int id = 1; // the root department of the template
    for (const auto &d : departmentSeeds) {
        // Registered before the parent lookup. The lookup can find only departments listed
        // earlier.
        m_departments.emplace_back(d.name, ++id);
        const int parent = d.parent ? departmentId(d.parent) : 1;
        emit(InsertBuilder("BM")
                     .number("ID", id)
                     .number("ParentCode", parent)
                     .text("MC", d.name)
                     .flag("ZT", false));
    }
}

void DemoDataGenerator::addEmployees()
{
    for (const auto &d : departmentSeeds) {
        const int dept = departmentId(d.name);
        // Holds only for 总经理办公室, whose head becomes 总经理.
        const bool office = d.parent == nullptr && !d.sales && d.staff == 2;
        for (int i = 0; i < d.staff; ++i) {
            // Index 0 is the head. Index 1 is 主管 in departments of four or more, and the rest are
            // 职员. 销售一部 with six staff thus gets 部门经理, 主管 and four 职员.
            const std::string position = i > 0    ? (i == 1 && d.staff >= 4 ? "主管" : "职员")
                                         : office ? "总经理"
                                                  : "部门经理";
            addEmployee(dept, position, d.sales);
        }
    }
}

void DemoDataGenerator::addEmployee(int department, const std::string &position, bool salesman)
{
    // IDs follow creation order, giving 35 employees from 1 to 35. 总经理办公室 has 1 and 2, and 技术部 has
    // 32 to 35.
    Employee e{static_cast<int>(m_employees.size()) + 1, person(), department, salesman, true};
    // A few former clerks, so that the list shows resigned employees too.
    e.active = !(position == "职员" && e.id % 11 == 2);
    const int age = m_random.between(22, 52);
    // Goes back age years of 365 days plus between(0, 364) days from the reference date.
    const DemoDate born = referenceDate().plusDays(-age * 365 - m_random.between(0, 364));
    // Age 22 allows up to one year back. From age 33 the limit is capped at twelve years.
    const DemoDate joined = pastDate(365 * std::min(12, age - 21));
    char number[8];
    // "Y" plus at least three digits, such as "Y007". It fits the buffer up to ID 999.
    std::snprintf(number, sizeof number, "Y%03d", e.id);
    InsertBuilder row("YG");
    row.number("ID", e.id)
            .text("BH", number)
            .text("XM", e.person.name)
            .text("XB", e.person.female ? "女" : "男")
            .number("BMID", department)
            .number("YGLBID", m_random.chance(80) ? 1 : m_random.between(2, 3))
            .text("ZW", position)
            .date("CSRQ", born)
            .text("XL", m_random.pick(educations))
            .text("DH", mobile())
            .text("ZZ", "示范市" + street())
            .text("JG", m_random.pick(provinces))
            .text("YB", "100" + anyDigits(3))
            .date("RZRQ", joined)
            .number("JSFF", salesman && m_random.chance(30) ? 2 : 1)
            .number("JBGZ", position == "职员" ? m_random.between(30, 60) * 100
                                               : m_random.between(70, 150) * 100)
            .flag("LZ", !e.active)
            .flag("YWYBZ", salesman)
            .text("S1", e.person.code)
            .text("MZ", m_random.pick(nations))
            .text("ZZMM", m_random.pick(politics))
            .text("ZUANYE", m_random.pick(majors))
            .flag("HF", false)
            .flag("CB", false);
    if (!e.active) {
        const DemoDate left = joined.plusDays(m_random.between(90, 400));
        // A leaving date that would fall after the reference date becomes 30 days before it.
        row.date("LZRQ", referenceDate() < left ? referenceDate().plusDays(-30) : left);
    }
    emit(row);
    m_employees.push_back(e);
}

void DemoDataGenerator::addMemberCards()
{
    // The customer list shows VIPName of the VIP row whose ID is the customer's LevelID, the
    // customer form offers VIPLevel rows: one card row per member level keeps both the same.
    const std::vector<std::string> levels = {"普通会员", "银卡会员", "金卡会员"};
    // Card IDs 1 to 3, matching the LevelID range that addCustomer writes.
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const int id = static_cast<int>(i) + 1;
        emit(InsertBuilder("VIP")
                     .number("ID", id)
                     .number("VIPID", id)
                     .text("VIPCardID", "V000" + std::to_string(id))
                     .text("VIPName", levels[i])
                     .number("LevelID", id)
                     .flag("IsClose", false)
                     .date("dBeginDate", DemoDate::fromYmd(2023, 7, 1)));
    }
}

void DemoDataGenerator::addCustomers()
{
    // Contracts go to every 成交客户 and to some 流失客户. Visits go only to 成交客户, and opportunities never
    // to 流失客户.
    for (int id = 1; id <= CustomerCount; ++id) {
        const Customer c = addCustomer(id);
        if (m_random.chance(85))
            addContacts(c);
        if (m_random.chance(70))
            addProgress(c);
        if (c.status == statusCustomer)
            addVisits(c);
        if (c.status == statusCustomer || (c.status == statusLost && m_random.chance(40)))
            addContracts(c);
        if (c.status != statusLost && m_random.chance(c.status == statusCustomer ? 30 : 65))
            addOpportunities(c);
    }
}

DemoDataGenerator::Customer DemoDataGenerator::addCustomer(int id)
{
    Customer c;
    c.id = id;
    std::string code, domain;
    // The lists allow 24 × 20 × 16 = 7680 short names, so CustomerCount must stay within that for
    // the loop to end. For example, 恒 + 远 + 科技 gives 恒远科技, code "HYKJ" and domain "hengyuan-kj".
    do { // short names are unique, and so are the full names built from them
        const Syllable &first = m_random.pick(brandFirst);
        const Syllable &second = m_random.pick(brandSecond);
        const Syllable &trade = m_random.pick(industries);
        c.shortName = std::string(first.text) + second.text + trade.text;
        code = initials(first.pinyin) + initials(second.pinyin) + initials(trade.pinyin);
        c.domain = std::string(first.pinyin) + second.pinyin + "-"
                   + withoutBlanks(initials(trade.pinyin));
    } while (std::find(m_shortNames.begin(), m_shortNames.end(), c.shortName)
             != m_shortNames.end());
    // A linear search over this list is what keeps the names unique.
    m_shortNames.push_back(c.shortName);
    std::transform(c.domain.begin(), c.domain.end(), c.domain.begin(),
                   [](char ch) { return static_cast<char>(std::tolower(ch)); });
    // The pointer into m_places stays valid because addRegions has finished filling it.
    c.place = &m_places[static_cast<std::size_t>(
            m_random.below(static_cast<int>(m_places.size())))];
    // 成交客户 fills three of the seven entries, and 意向客户 two.
    c.status = m_random.pick(std::vector<std::string>{statusProspect, statusInterested,
                                                      statusInterested, statusCustomer,
                                                      statusCustomer, statusCustomer, statusLost});
    // Active salesmen only. This excludes resigned employee 13.
    std::vector<const Employee *> salesmen;
    for (const auto &e : m_employees)
        if (e.salesman && e.active)
            salesmen.push_back(&e);
    c.salesman = m_random.pick(salesmen);
    c.contact = person();

    const std::string &city = c.place->city;
    // A three-digit area code such as "021" takes an 8-digit number, and a four-digit one such as
    // "0512" takes 7.
    const int digits = c.place->areaCode.size() == 3 ? 8 : 7;
    char number[16];
    std::snprintf(number, sizeof number, "K%04d", id);
    InsertBuilder row("KH");
    row.number("ID", id)
            .text("BH", number)
            .text("MC", c.shortName)
            .text("QC", city + c.shortName + m_random.pick(companyForms))
            .number("DQID", c.place->regionId)
            .text("LXR", c.contact.name)
            .text("DH", c.place->areaCode + "-" + m_random.digits(digits))
            .text("DZ", c.place->address + street())
            .text("YB", c.place->postPrefix + anyDigits(3))
            .text("KHYH", m_random.pick(banks) + city + "支行")
            .text("YHZH", m_random.digits(m_random.chance(50) ? 16 : 19))
            .text("NSH", "91" + m_random.digits(6) + anyDigits(10))
            .number("QCJE", m_random.chance(40) ? m_random.between(1, 500) * 100 : 0)
            .number("YXJE", m_random.chance(15) ? m_random.between(1, 50) * 100 : 0)
            .number("XYED", m_random.between(2, 40) * 5000)
            .flag("ZT", m_random.chance(4))
            .text("S1", code)
            .text("Laiy", m_random.pick(sources))
            .text("Zhuangt", c.status)
            .text("Xingy", m_random.pick(credits))
            .number("LevelID", m_random.chance(60) ? 1 : m_random.between(2, 3));
    if (m_random.chance(60))
        row.text("CZ", c.place->areaCode + "-" + m_random.digits(digits));
    if (m_random.chance(55)) {
        row.text("WZ", "www." + c.domain + ".example.com");
        row.text("DY", "sales@" + c.domain + ".example.com");
    }
    if (m_random.chance(25))
        row.text("BZ", m_random.pick(remarks));
    emit(row);
    return c;
}

void DemoDataGenerator::addContacts(const Customer &c)
{
    const int count = m_random.between(1, 3);
    for (int i = 0; i < count; ++i) {
        // The first contact is the customer's LXR person and the only main contact. Any others are
        // new people.
        const Person p = i == 0 ? c.contact : person();
        InsertBuilder row("Crm_LinkMan");
        row.number("id", m_nextContact++)
                .number("CustId", c.id)
                .text("ContactName", p.name)
                .flag("MainContact", i == 0)
                .text("Department", m_random.pick(contactDepartments))
                .text("sPosition", m_random.pick(positions))
                .text("Tel", c.place->areaCode + "-" + m_random.digits(7))
                .text("Mobile", mobile())
                .text("Address", c.place->address + street())
                .text("PostCode", c.place->postPrefix + anyDigits(3))
                .date("Birthday",
                      DemoDate::fromYmd(m_random.between(1965, 1998), m_random.between(1, 12),
                                        m_random.between(1, 28)))
                .text("F_User", c.salesman->person.name);
        if (m_random.chance(50))
            row.text("Email", p.login + "@" + c.domain + ".example.com");
        if (m_random.chance(30))
            row.text("introduce",
                     p.female ? "负责日常对接，沟通顺畅" : "决策人之一，关注交期与价格");
        emit(row);
    }
}

void DemoDataGenerator::addVisits(const Customer &c)
{
    // The visitors are active employees of 客服部.
    const int service = departmentId("客服部");
    for (const DemoDate &day : pastDates(m_random.between(1, 3)))
        emit(InsertBuilder("Crm_CustVisit")
                     .number("id", m_nextVisit++)
                     .number("custid", c.id)
                     .date("visittime", day)
                     .text("personnel", anyEmployeeOf(service).person.name)
                     .text("visitcontent", m_random.pick(visitContents))
                     .text("visitresult", m_random.pick(visitResults)));
}

// The phases of one customer advance with time; the newest record carries its status.
void DemoDataGenerator::addProgress(const Customer &c)
{
    const std::vector<DemoDate> days = pastDates(m_random.between(1, 4));
    // Starts at phase 0 or 1. Each step adds one, capped at 商务谈判 (size − 2). Only the last record
    // of a 成交客户 reaches 签约成交. With three dates starting at 1, the records are 需求确认, 方案报价 and then
    // 签约成交.
    int phase = m_random.below(2);
    for (std::size_t i = 0; i < days.size(); ++i) {
        const bool last = i + 1 == days.size();
        if (last && c.status == statusCustomer)
            phase = static_cast<int>(phases.size()) - 1;
        InsertBuilder row("Crm_Custgj");
        row.number("id", m_nextProgress++)
                .number("custid", c.id)
                .text("custphase", phases[static_cast<std::size_t>(phase)])
                .text("custstate", last ? c.status : statusInterested)
                .text("people", c.salesman->person.name)
                .date("lasttime", days[i]);
        if (last && c.status == statusCustomer)
            row.date("selltime", days[i].plusDays(-m_random.between(0, 20)));
        emit(row);
        phase = std::min(phase + 1, static_cast<int>(phases.size()) - 2);
    }
}

void DemoDataGenerator::addContracts(const Customer &c)
{
    for (const DemoDate &day : pastDates(m_random.between(1, 2))) {
        const int amount = m_random.between(5, 500) * 1000;
        const int age = referenceDate().daysSince(day);
        // For a contract that is not lost, its age in days picks the state. Over 365 days gives
        // 已完成, under 20 gives 待签订, and anything between gives 执行中.
        const std::string state = c.status == statusLost ? "已终止"
                                  : age > 365            ? "已完成"
                                  : age < 20             ? "待签订"
                                                         : "执行中";
        const int paid = state == "已完成"   ? amount
                         : state == "待签订" ? 0
                                             : amount / 10 * m_random.between(1, 9);
        const int serial = m_nextContract++;
        char code[24];
        // The contract code has the form "HT", then the signing month, then a four-digit serial.
        // The same code names the PDF path.
        std::snprintf(code, sizeof code, "HT%s%04d", day.yearMonth().c_str(), serial);
        InsertBuilder row("Crm_HeTong");
        row.number("id", serial)
                .number("custid", c.id)
                .text("bargainname",
                      c.shortName + m_random.pick(products) + m_random.pick(contractTypes))
                .number("bargainmoney", amount)
                .number("balancemoney", paid)
                .date("bargaindate", day)
                .text("people", c.salesman->person.name)
                .text("filepath", "合同档案/" + std::to_string(day.year()) + "/" + code + ".pdf")
                .text("finish", state)
                .text("bargaincode", code)
                .text("SigningMan", c.contact.name)
                .date("TakeEffect", day.plusDays(m_random.between(0, 7)))
                .date("ExpireDate", day.plusDays(365));
        if (m_random.chance(40))
            row.text("remark", "分两期付款，验收后支付尾款");
        emit(row);
    }
}

void DemoDataGenerator::addOpportunities(const Customer &c)
{
    const int count = m_random.between(1, 2);
    for (int i = 0; i < count; ++i) {
        const std::size_t stage
                = c.status == statusCustomer ? 3 : static_cast<std::size_t>(m_random.below(3));
        const std::string product = m_random.pick(products);
        const DemoDate opened = pastDate(700);
        InsertBuilder row("Crm_SaleChance");
        row.number("ID", m_nextOpportunity++)
                .number("CustId", c.id)
                .text("OppLevel", chanceStages[stage])
                .text("ProChance", chances[stage == 3 ? 4 : stage + m_random.below(2)])
                .number("ExceptMoney", m_random.between(2, 300) * 1000)
                .text("People", c.salesman->person.name)
                .date("CompleteDate", opened.plusDays(m_random.between(15, 120)))
                .text("Product", product)
                .text("Topic", c.shortName + product + "项目")
                .text("State", stage == 3 ? "已关闭" : "进行中");
        emit(row);
    }
}

void DemoDataGenerator::addGroupsAndUsers()
{
    // Numbered in groupSeeds order from firstGroupId, which addRights repeats.
    int groupId = firstGroupId;
    for (const auto &g : groupSeeds)
        emit(InsertBuilder("AppUserGroup")
                     .number("ID", groupId++)
                     .text("gName", g.name)
                     .text("gMemo", g.memo)
                     .number("bmid", departmentId(g.department)));

    int userId = 1; // SYS of the template
    std::vector<std::string> codes = {"sys"};
    for (const auto &u : userSeeds) {
        // The first employee of the department is its head, made at index 0 by addEmployees.
        const Employee &head
                = *std::find_if(m_employees.begin(), m_employees.end(), [&](const Employee &e) {
                      return e.department == departmentId(u.department);
                  });
        std::string ids, names;
        for (const char *group : u.groups) {
            const auto found
                    = std::find_if(groupSeeds.begin(), groupSeeds.end(), [&](const GroupSeed &g) {
                          return g.name == std::string(group);
                      });
            // Builds a comma list of group IDs, which becomes "(2,3)" for 销售部.
            ids += (ids.empty() ? "" : ",")
                   + std::to_string(firstGroupId + (found - groupSeeds.begin()));
            names += (names.empty() ? "" : ",") + std::string(group);
        }
        // A login clashing with an earlier one or with "sys" keeps six characters and adds the
        // digit codes.size() % 10. With four codes taken, "zhangwm" becomes "zhangw4", and the
        // loop retries if that is taken too.
        std::string code = head.person.login.substr(0, 7);
        while (std::find(codes.begin(), codes.end(), code) != codes.end())
            code = code.substr(0, 6) + std::to_string(codes.size() % 10);
        codes.push_back(code);
        emit(InsertBuilder("AppUser")
                     .number("ID", ++userId)
                     .text("uCode", code)
                     .text("uName", head.person.name)
                     .text("uPassword", "123456")
                     .text("gID", "(" + ids + ")")
                     .text("gName", names));
    }
}

void DemoDataGenerator::addRights()
{
    // Every grant shares one ISO date, 180 days before the reference date.
    const std::string granted = referenceDate().plusDays(-180).iso();
    int groupId = firstGroupId;
    for (const auto &g : groupSeeds) {
        for (const auto &grant : g.grants)
            emit(InsertBuilder("Sys_GroupFuncRight")
                         .text("CompanyCode", "KO")
                         .number("UserGroupNo", groupId)
                         .text("FuncNodeNo", grant.node)
                         .text("ObjectName", grant.object)
                         .text("FuncItems", grant.items)
                         .text("GrantDate", granted));
        // Advanced once per group even when it has no grants, so the IDs stay aligned with
        // addGroupsAndUsers.
        ++groupId;
    }
}

} // namespace ko::tools
