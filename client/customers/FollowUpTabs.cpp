/*
 * Describes the five follow-up tabs shown under the customer list and loads one of them into a
 * grid and a dataset. Tabs() builds one static table on its first call: per tab a caption, the
 * grid columns (field, title, pixel width), a query prefix ending in "CustId=", a provider name
 * and a table name. Show rebuilds the grid's columns from the chosen entry and reopens the dataset
 * on that prefix with the customer id appended. CustomerId supplies that id from the customer
 * dataset and falls back to "0", so the query text always ends in a number.
 */
#include "client/customers/FollowUpTabs.h"

#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DbGrid.h"
#include "client/dbwidgets/GridRoutines.h"

namespace ko::client {

const std::vector<TFollowUpTabs::Tab> &TFollowUpTabs::Tabs()
{
    // The order of these entries must match the order of the captions in
    // TMainWindowLayout::buildTabArea, because Show picks the entry by the tab bar's index.
    static const std::vector<Tab> tabs = {
            {"联系人",
             {{"QC", "客户名称", 200},
              {"ContactName", "联系人", 100},
              {"Email", "电子信箱", 100},
              {"Address", "家庭住址", 100},
              {"PostCode", "邮编", 100},
              {"Tel", "办公电话", 100},
              {"Mobile", "手机", 100},
              {"Fax", "传真", 100},
              {"Birthday", "生日", 100}},
             "select  b.QC,a.* from Crm_LinkMan a inner join kh b on a.CustId=b.id where CustId=",
             "pCrm_LinkMan",
             "Crm_LinkMan"},
            {"售后回访",
             {{"visittime", "回访日期", 100},
              {"personnel", "回访人员", 100},
              {"visitcontent", "回访内容", 500},
              {"visitresult", "回访结果", 200}},
             "select  b.QC,a.* from Crm_CustVisit a inner join kh b on a.CustId=b.id where "
             "CustId=",
             "pCrm_CustVisit",
             "Crm_CustVisit"},
            {"客户跟进",
             {{"custphase", "客户阶段", 100},
              {"custstate", "客户状态", 100},
              {"people", "业务员", 100},
              {"lasttime", "最后联系日期", 100},
              {"selltime", "最后销售日期", 100}},
             "select  b.QC,a.* from Crm_Custgj a inner join kh b on a.CustId=b.id where CustId=",
             "pCrm_Custgj",
             "Crm_Custgj"},
            {"合同管理",
             {{"bargaindate", "合同日期", 100},
              {"bargainname", "合同名称", 100},
              {"filepath", "存放路径", 200},
              {"bargainmoney", "合同金额", 100},
              {"balancemoney", "已结金额", 100},
              {"people", "业务员", 100},
              {"finish", "完成情况", 100}},
             "select  b.QC,a.* from Crm_HeTong a inner join kh b on a.CustId=b.id where CustId=",
             "pCrm_HeTong",
             "Crm_HeTong"},
            {"销售机会",
             {{"QC", "客户名称", 200},
              {"OppLevel", "机会阶段", 100},
              {"Product", "产品列表", 300},
              {"ExceptMoney", "预期金额", 100},
              {"ProChance", "预期机率", 100},
              {"people", "业务员", 100},
              {"CompleteDate", "完成日期", 100}},
             "select  b.QC,a.* from Crm_SaleChance a inner join kh b on a.CustId=b.id where "
             "CustId=",
             "pCrm_SaleChance",
             "Crm_SaleChance"},
    };
    return tabs;
}

void TFollowUpTabs::Show(int index, const QString &customerId, DbGrid &grid, ClientDataSet &records)
{
    // at() throws std::out_of_range for any index outside 0..4; a -1 becomes a huge size_t and
    // also throws rather than reading past the end.
    const Tab &tab = Tabs().at(std::size_t(index));
    grid.clearColumns();
    // The columns are cleared first, so switching tabs never leaves the previous tab's columns
    // behind.
    for (const Column &column : tab.columns)
        AddGridColumn(grid, column.field, QString::fromUtf8(column.title), column.width, true);
    // The dataset is closed before its command text and provider change and opened after, so the
    // rows come from the new query. For example, tab 1 with id "42" runs "...where CustId=42"
    // through pCrm_CustVisit.
    records.close();
    // The id is appended without quotes, so it has to be numeric text.
    records.setCommandText(tab.query + customerId.toStdString());
    records.setProviderName(tab.provider);
    records.open();
}

QString TFollowUpTabs::CustomerId(ClientDataSet &customers)
{
    // A closed dataset or one with no rows yields "0".
    if (!customers.isOpen() || customers.isEmpty())
        return QStringLiteral("0");
    const Field *id = customers.findField("id");
    // A missing "id" field or an empty value also ends as "0".
    const QString text = id ? QString::fromStdString(id->asString()) : QString();
    return text.isEmpty() ? QStringLiteral("0") : text;
}

} // namespace ko::client
