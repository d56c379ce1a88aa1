#pragma once

#include <QString>
#include <QStringList>

class QObject;

namespace ko::client {

/// The logged-in user's values, the company values read at login, the user's function rights
/// and the department restrictions (data rights) other screens build into their SQL. The user
/// "SYS" is restricted by neither.
class TSystemFunctionRight
{
public:
    static constexpr const char *AllDeptIDs = " select id from bm ";
    static constexpr const char *AllDeptNames = " select mc from bm ";
    static constexpr const char *AllDeptQuery
            = " SELECT A.MC  AS ParentName, C.* FROM BM C LEFT JOIN  BM  A ON C.ParentCode=A.ID";
    static constexpr const char *AllDeptTable = " BM C ";
    static constexpr const char *DeptTreeQuery = " select ID, ParentCode,MC  from bm";

    // Filled by the login.
    QString UserID;
    QString UserCode;
    QString UserName;
    QString UserPassword;
    /// The user's group IDs as "(1,3)", pasted after "in " in queries.
    QString UserGroups;

    // Filled by the company load.
    QString CompanyName;
    int AuditNum = 0;
    bool DataRightsOn = false;

    /// Object names granted to the user's groups; searched ignoring case.
    QStringList RightObjects;
    /// Names of the main window's menu items left enabled; searched ignoring case.
    QStringList EnabledMenus;

    QString GroupDept;
    QString DeptIDs = AllDeptIDs;
    QString DeptNames = AllDeptNames;
    QString DeptQuery = AllDeptQuery;
    QString DeptTable = AllDeptTable;

    /// The product edition this client is built as; it picks the function tree.
    static constexpr int EditionCode = 15;
    /// The function tree table of an edition: office 0, zc 10, hr 9, pos 7, erp any other.
    static QString FuncTreeTable(int editionCode = EditionCode);

    /// Whether `userCode` is the administrator's.
    static bool IsAdministrator(const QString &userCode);
    bool IsAdministrator() const { return IsAdministrator(UserCode); }

    /// Reads the company's name, audit levels and data-rights switch from CompanyInfo.
    /// Database errors reach the caller.
    void LoadCompany();
    /// Loads the rights of `userCode`'s groups from the function tree table `treeTable`, with
    /// the departments in their reach. A failing query stops it with the database error.
    void LoadRights(const QString &userCode, const QString &treeTable);
    /// Enables the window's menu items (actions and menus named "mnu…") by the rights, and its
    /// tool buttons "mnu…" + one character by the item they stand for; notes the enabled items.
    void ApplyMenuRights(QObject &window);
    /// Whether the menu item `name` ended up enabled.
    bool HasMenuRight(const QString &name) const;

    /// The `column` values of the departments at or under `root`, from `query`, comma-joined;
    /// names ("mc") come as SQL literals.
    static QString DeptSubtree(const QString &root, const QString &column, const QString &query);
    /// The quoted names of the departments under GroupDept, computed once.
    QString GetDeptNames();

private:
    void loadDeptIDs();
    void restrictDeptFragments();
    void loadRightObjects(const QString &treeTable);
    void applyToMenuItem(QObject &item, const QString &name);
};

} // namespace ko::client
