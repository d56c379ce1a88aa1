/*
 * Builds the SQL for a user group's function rights and writes that group's rows of
 * Sys_GroupFuncRight. Every group ID passes through GroupLiteral, which yields a plain number or
 * throws, before it reaches any statement. Replace loads the group's rows into one dataset,
 * deletes them all, appends the new ones and sends the whole change through applyAllOrNothing.
 * DeleteAll instead runs one delete statement on the shared Tmp dataset.
 */
#include "client/system/GroupRightsStore.h"

#include "client/data/AllOrNothingApply.h"
#include "client/data/ClientDataSet.h"
#include "client/session/Dm.h"
#include "shared/Error.h"
#include "shared/sql/SqlLiterals.h"

namespace ko::client {

namespace {

std::string quoted(const QString &text)
{
    return sql::quoteText(text.toStdString());
}

// `group` is already the output of GroupLiteral, so it goes in unquoted.
std::string groupRowsQuery(const std::string &group)
{
    return "select * from Sys_GroupFuncRight where CompanyCode="
           + sql::quoteText(GroupRightsStore::CompanyCode) + " and UserGroupNo=" + group;
}

void appendRight(ClientDataSet &ds, const std::string &group, const GroupRight &right,
                 const QDate &date)
{
    ds.append();
    ds.fieldByName("CompanyCode").setAsString(GroupRightsStore::CompanyCode);
    ds.fieldByName("UserGroupNo").setAsString(group);
    ds.fieldByName("FuncNodeNo").setAsString(right.funcNodeNo.toStdString());
    ds.fieldByName("ObjectName").setAsString(right.objectName.toStdString());
    ds.fieldByName("FuncItems").setAsString(right.funcItems.toStdString());
    // The sixth column holds the date whatever it is called.
    ds.field(5).setAsString(date.toString("yyyy-MM-dd").toStdString());
    ds.post();
}

} // namespace

std::string GroupRightsStore::GroupLiteral(const QString &groupId)
{
    bool number = false;
    // Surrounding spaces are dropped and the value is reformatted. For example, " 007 " becomes 7,
    // and "7a" or an empty text throws.
    const qlonglong id = groupId.trimmed().toLongLong(&number);
    if (!number)
        throw Error("用户组编号无效：" + groupId.toStdString());
    return std::to_string(id);
}

std::string GroupRightsStore::TreeQuery(const QString &treeTable, const QString &groupId)
{
    // The table name comes from the client's own edition table, never from a user.
    return "select F.FuncNodeNo,F.FuncNodeName,F.PrevNodeNo,F.ObjectType,F.ObjectName,"
           "U.UserGroupNo,U.FuncItems from "
           + treeTable.toStdString()
           + " F left outer join (select * from Sys_GroupFuncRight where CompanyCode="
           + sql::quoteText(CompanyCode) + " and UserGroupNo=" + GroupLiteral(groupId)
           + ") U on F.FuncNodeNo=U.FuncNodeNo order by F.FuncNodeNo";
}

std::string GroupRightsStore::ItemsQuery(const QString &objectType)
{
    // The object type is quoted as text, unlike the numeric group ID.
    return "select FuncItemNo,FuncItemName,PrevItemNo,FuncItemDesc from Sys_FuncItem where "
           "ObjectType="
           + quoted(objectType);
}

std::string GroupRightsStore::DeleteStatement(const QString &groupId)
{
    return "delete from Sys_GroupFuncRight where CompanyCode=" + sql::quoteText(CompanyCode)
           + " and UserGroupNo=" + GroupLiteral(groupId);
}

void GroupRightsStore::Replace(const QString &groupId, const std::vector<GroupRight> &rights,
                               const QDate &date)
{
    const std::string group = GroupLiteral(groupId);
    auto ds = Data().NewDataSet("GroupRights", "pTmp", groupRowsQuery(group));
    ds->open();
    // All rows are fetched before the loop. The loop then deletes the first row until none is
    // left.
    ds->fetchAll();
    while (!ds->isEmpty()) {
        ds->first();
        ds->deleteRecord();
    }
    // Every right gets the same company, group and date.
    for (const GroupRight &right : rights)
        appendRight(*ds, group, right, date);
    // The deletions and the appends go to the server in one apply. A refusal message becomes the
    // error text.
    if (const auto refusal = applyAllOrNothing(*ds))
        throw Error("权限没有保存：" + *refusal);
}

void GroupRightsStore::DeleteAll(const QString &groupId)
{
    ClientDataSet &tmp = Data().Tmp();
    // The shared Tmp dataset is closed before it takes the delete as its command text.
    tmp.close();
    tmp.setCommandText(DeleteStatement(groupId));
    tmp.execute();
}

} // namespace ko::client
