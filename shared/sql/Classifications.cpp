/*
 * Maps classification codes to their captions and fills lists with the Pub_Project names grouped
 * under a caption.
 */
#include "shared/sql/Classifications.h"

#include "shared/sql/SqlLiterals.h"

#include <utility>

namespace ko::sql {

namespace {

constexpr std::string_view UnitCaption = "计量单位";

constexpr std::pair<std::string_view, std::string_view> ClassCodes[] = {
        {"DW", UnitCaption},  {"MZ", "民族"},       {"XL", "学历"},       {"ZW", "职务"},
        {"JSZC", "技术职称"}, {"PYXS", "聘用形式"}, {"LYLY", "录用来源"}, {"ZY", "专业"},
        {"XLLB", "学历类别"}, {"ZZMM", "政治面貌"}, {"KHFL", "客户分类"}, {"KHDJ", "客户等级"},
        {"KHLY", "客户来源"}, {"KHZT", "客户状态"}, {"XYDJ", "信用等级"}, {"HFJE", "回访结果"},
        {"KHJD", "客户阶段"}, {"JHJD", "机会阶段"}, {"YQJL", "预期机率"}, {"JCXM", "奖惩项目"},
        {"JCLX", "奖惩类型"}, {"HTLX", "合同类型"}, {"HTZT", "合同状态"}, {"PXXM", "培训项目"},
        {"HDZS", "获得证书"}, {"KPLX", "考评类型"}, {"KPDJ", "考评等级"},
};

} // namespace

std::string classCaptionForCode(std::string_view code)
{
    // Linear search of the fixed table; an unknown code gives an empty string.
    for (const auto &[c, caption] : ClassCodes)
        if (c == code)
            return std::string(caption);
    return {};
}

bool classComboNeedsFill(std::string_view code, int itemCount)
{
    // A combo holding fewer than two items is refilled, and the code whose caption is UnitCaption
    // is refilled whatever its count.
    return itemCount < 2 || classCaptionForCode(code) == UnitCaption;
}

void FillSubItems(std::vector<std::string> &list, const std::string &caption, SqlDataSet &dataSet)
{
    // The subquery takes the ItemType of the row whose TypeName is the caption; rows with that
    // ParentCode supply the names, which are appended to whatever the list already holds.
    dataSet.close();
    dataSet.setCommandText(" select TypeName from Pub_Project  where ParentCode = (select "
                           "ItemType from Pub_Project where TypeName="
                           + quoteText(caption) + ")");
    dataSet.open();
    for (dataSet.first(); !dataSet.eof(); dataSet.next())
        list.push_back(dataSet.value(0).toText());
}

} // namespace ko::sql
