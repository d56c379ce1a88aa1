/*
 * Tells whether a base-data record is still in use before it is deleted, by building a query for
 * its kind and key and running it on a pooled temporary dataset. Any row whose first column is
 * above zero counts as a reference; the kind's message is then shown and true returned. An empty
 * key shows a prompt and aborts the caller; an unknown kind yields no query and counts as
 * unreferenced.
 */
#include "client/session/ReferenceCheck.h"

#include "client/session/TmpQueries.h"
#include "client/widgets/MessageBox.h"
#include "client/widgets/SilentAbort.h"
#include "shared/sql/SqlLiterals.h"

#include <algorithm>

namespace ko::client {

namespace {

// Bytes go through unsigned char so that bytes above 127 don't reach toupper as negative values.
std::string upper(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return s;
}

// Expects the kind already upper-cased; every kind not named here, YHZ and YHZID included, gets
// the user-group message.
const char *messageFor(const std::string &kind)
{
    if (kind == "DQ")
        return "该数据已被引用,不能删除！";
    if (kind == "DEPT")
        return "部门可能被【仓库，员工，用户组】引用,不能删除！";
    if (kind == "VIPLEVEL")
        return "会员等级被【客户，会员】引用,不能删除！";
    return "用户组被【用户管理】引用,不能删除！"; // YHZ, YHZID
}

} // namespace

std::string referenceQuery(const std::string &kindText, const std::string &key)
{
    // Upper-casing lets callers pass the kind in any letter case.
    const std::string kind = upper(kindText);
    if (kind == "DQ")
        return " select top 1 1 from KH where dqid = " + key + " union "
               + " select top 1 1 from GYS where dqid = " + key;
    if (kind == "DEPT")
        // A user group belongs to its department through bmid (gMemo is its remark).
        return " select top 1 1 from CK where BMID = " + key + " union "
               + " select top 1 1 from AppUserGroup where bmid = " + key + " union "
               + " select top 1 1 from YG where bmid = " + key;
    if (kind == "VIPLEVEL")
        // Customers and members both carry their level in LevelID.
        return " select top 1 1 from KH where LevelID = " + key + " union "
               + " select top 1 1 from VIP where LevelID = " + key;
    // For key "3" the patterns are "(3)", "(3,", ",3," and ",3)", which find 3 as a whole ID but
    // never inside 13 or 31.
    if (kind == "YHZID") {
        // gID holds a user's group IDs as "(3)" or "(3,5)".
        if (key.empty() || key.find_first_not_of("0123456789") != std::string::npos)
            return " select top 1 1 from AppUser where 1=0";
        const std::string patterns[]
                = {"(" + key + ")", "(" + key + ",", "," + key + ",", "," + key + ")"};
        std::string query = " select top 1 1 from AppUser where ";
        for (const std::string &p : patterns)
            query += (&p == patterns ? "" : " or ") + std::string("instr(gID, ") + sql::quoteText(p)
                     + ") > 0";
        return query;
    }
    // Wrapping both sides in commas makes key "A" match gName "A,B" (",A,B," holds ",A,") but not
    // "AB".
    if (kind == "YHZ")
        // gName holds a user's group names joined by ","; the key must be one of them, whole.
        return " select top 1 1 from AppUser where instr(',' & gName & ',', "
               + sql::quoteText("," + key + ",") + ") > 0";
    return {};
}

bool IsReferenced(const std::string &kind, const std::string &key)
{
    // Abort() leaves the caller after the prompt, so no query runs for an empty key.
    if (key.empty()) {
        ShowMessageBox("请选择网格内一条记录！", "资料删除", MessageIcon::Error);
        Abort();
    }
    const std::string query = referenceQuery(kind, key);
    if (query.empty())
        return false;
    ClientDataSet &ds = GetTmpDataSet();
    ds.setCommandText(query);
    ds.open();
    // Each select yields 1 for a hit, so any row with a value above zero means a reference.
    for (ds.first(); !ds.eof(); ds.next()) {
        if (ds.field(0).asFloat() > 0) {
            // Closed before the message box, so the pooled dataset is free while the message
            // waits.
            ds.close();
            ShowMessageBox(QString::fromStdString(messageFor(upper(kind))), "资料删除失败",
                           MessageIcon::Warning);
            return true;
        }
    }
    ds.close();
    return false;
}

} // namespace ko::client
