#pragma once

#include <QDate>
#include <QString>

#include <string>
#include <vector>

namespace ko::client {

/// One granted node of a group: a row of Sys_GroupFuncRight.
struct GroupRight
{
    QString funcNodeNo;
    QString objectName;
    QString funcItems;
};

/// Reads and replaces a user group's rows of Sys_GroupFuncRight. Group IDs go into SQL only as
/// numbers; anything else is refused before the server is asked.
class GroupRightsStore
{
public:
    /// The company every rights row belongs to.
    static constexpr const char *CompanyCode = "KO";

    /// The group ID as it stands in SQL; throws ko::Error when it is no whole number.
    static std::string GroupLiteral(const QString &groupId);

    /// The function tree of `treeTable` with the group's grants joined in, in node order.
    static std::string TreeQuery(const QString &treeTable, const QString &groupId);
    /// The grantable items of one object type.
    static std::string ItemsQuery(const QString &objectType);
    static std::string DeleteStatement(const QString &groupId);

    /// Replaces the group's rows by `rights`, granted on `date`, in one apply: a refused row
    /// keeps the old rows and throws ko::Error with the server's reason.
    static void Replace(const QString &groupId, const std::vector<GroupRight> &rights,
                        const QDate &date);
    /// Deletes every row of the group; throws ko::Error when the server refuses.
    static void DeleteAll(const QString &groupId);
};

} // namespace ko::client
