/*
 * Holds the session's company values and the user's rights, and applies them to a window.
 * LoadCompany reads the first CompanyInfo row. LoadRights then works for every user but SYS: it
 * gathers the department IDs under the user's groups, narrows the department SQL fragments when
 * DataRightsOn is set, and appends the object names granted to those groups. ApplyMenuRights
 * finally enables a window's "mnu" items by those names and records the enabled ones for
 * HasMenuRight. UserGroups must be filled before LoadRights, and LoadCompany must run first for
 * DataRightsOn to have any effect.
 */
#include "client/session/SystemFunctionRight.h"

#include "client/data/ClientDataSet.h"
#include "client/session/Dm.h"
#include "client/session/SystemFunctionRightDept.h"
#include "shared/sql/SqlLiterals.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

#include <vector>

namespace ko::client {

namespace {

const QLatin1String MenuPrefix("mnu");

QString text(const Field &field)
{
    return QString::fromStdString(field.asString());
}

/// Like RunSql, but a failure reaches the caller with the database's text.
void openQuery(ClientDataSet &ds, const QString &sql)
{
    ds.close();
    ds.setCommandText(sql.toStdString());
    ds.open();
}

bool containsName(const QStringList &list, const QString &name)
{
    return list.contains(name, Qt::CaseInsensitive);
}

} // namespace

bool TSystemFunctionRight::IsAdministrator(const QString &userCode)
{
    // The comparison ignores letter case, so "sys" and "Sys" are the administrator too.
    return userCode.toUpper() == QLatin1String("SYS");
}

void TSystemFunctionRight::LoadCompany()
{
    ClientDataSet &ds = Data().Tmpf();
    openQuery(ds, " select * from CompanyInfo ");
    if (ds.isEmpty())
        return;
    ds.first();
    CompanyName = text(ds.fieldByName("fCompanyName"));
    AuditNum = int(ds.fieldByName("fAuditNum").asInteger());
    DataRightsOn = ds.fieldByName("fBoolean2").asBoolean();
}

void TSystemFunctionRight::LoadRights(const QString &userCode, const QString &treeTable)
{
    // SYS keeps every department fragment at its unrestricted default, DeptNames included.
    if (IsAdministrator(userCode))
        return;
    // Emptied so that GetDeptNames recomputes the names from the GroupDept that loadDeptIDs sets
    // next.
    DeptNames.clear();
    loadDeptIDs();
    if (DataRightsOn)
        restrictDeptFragments();
    loadRightObjects(treeTable);
}

QString TSystemFunctionRight::FuncTreeTable(int editionCode)
{
    switch (editionCode) {
    case 0:
        return "Sys_FuncTree_office";
    case 10:
        return "Sys_FuncTree_zc";
    case 9:
        return "Sys_FuncTree_hr";
    case 7:
        return "Sys_FuncTree_pos";
    default:
        return "Sys_FuncTree_erp";
    }
}

void TSystemFunctionRight::loadDeptIDs()
{
    ClientDataSet &ds = Data().Tmpf();
    openQuery(ds, "select bmid from AppUserGroup where id in " + UserGroups);
    QString ids;
    for (ds.first(); !ds.eof(); ds.next()) {
        // GroupDept is overwritten on each row, so it ends as the department of the last group row
        // read; GetDeptNames works from it.
        GroupDept = text(ds.fieldByName("bmid"));
        // DeptSubtree opens Data().Tmp(), not the Tmpf() dataset this loop walks. Example: groups
        // in departments 2 and 5, whose subtrees are "2,3" and "5", give "2,3,5,".
        ids += DeptSubtree(GroupDept, "id", DeptTreeQuery) + ',';
    }
    // Drops the trailing comma; with no group rows the result is empty.
    ids.chop(1);
    DeptIDs = ids;
}

void TSystemFunctionRight::restrictDeptFragments()
{
    // With DeptIDs "2,3" this gives AllDeptQuery + " where C.ID in (2,3) ". DeptTable wraps it as
    // a derived table aliased C, so it can stand where " BM C " stood.
    DeptQuery = QString(AllDeptQuery) + " where C.ID in (" + DeptIDs + ") ";
    DeptTable = "(" + DeptQuery + ") C ";
}

void TSystemFunctionRight::loadRightObjects(const QString &treeTable)
{
    ClientDataSet &ds = Data().Tmpl();
    openQuery(ds,
              " select distinct a.ObjectName,b.FuncNodeName from Sys_GroupFuncRight a left join "
                      + treeTable + " b on a.FuncNodeNo=b.FuncNodeNo" + " where UserGroupNo in "
                      + UserGroups);
    // Names are appended to what RightObjects already holds; "distinct" only removes duplicates
    // within this one query.
    for (ds.first(); !ds.eof(); ds.next())
        RightObjects << text(ds.fieldByName("ObjectName"));
}

void TSystemFunctionRight::ApplyMenuRights(QObject &window)
{
    const bool all = IsAdministrator();
    for (QObject *object : window.findChildren<QObject *>()) {
        const QString name = object->objectName();
        // The prefix test is case sensitive, unlike the name lookups in the lists.
        if (!name.startsWith(MenuPrefix, Qt::CaseSensitive))
            continue;
        if (auto *button = qobject_cast<QToolButton *>(object)) {
            // A button named after a menu item plus one character follows that item's right.
            if (!all)
                button->setEnabled(containsName(RightObjects, name.chopped(1)));
        } else if (qobject_cast<QAction *>(object) || qobject_cast<QMenu *>(object)) {
            applyToMenuItem(*object, name);
        }
    }
}

void TSystemFunctionRight::applyToMenuItem(QObject &item, const QString &name)
{
    auto *menu = qobject_cast<QMenu *>(&item);
    // For a submenu, the action that stands for it in its parent menu is the one enabled.
    QAction *action = menu ? menu->menuAction() : qobject_cast<QAction *>(&item);
    // For the administrator the item's enabled state is left untouched.
    if (!IsAdministrator())
        action->setEnabled(containsName(RightObjects, name));
    // Items disabled for lack of a right are not recorded, so HasMenuRight reports false for them;
    // for the administrator every item is recorded whatever its state.
    if (IsAdministrator() || action->isEnabled())
        EnabledMenus << name;
}

bool TSystemFunctionRight::HasMenuRight(const QString &name) const
{
    return containsName(EnabledMenus, name);
}

QString TSystemFunctionRight::DeptSubtree(const QString &root, const QString &column,
                                          const QString &query)
{
    // Any letter case of "mc" selects the name mode.
    const bool names = column.toUpper() == QLatin1String("MC");
    ClientDataSet &ds = Data().Tmp();
    openQuery(ds, query);
    // The field is looked up once, and reading it inside the loop gives the current row's value.
    // The query must also return ID and ParentCode columns.
    const Field &valueField = ds.fieldByName(column.toStdString());
    std::vector<DeptRow> rows;
    for (ds.first(); !ds.eof(); ds.next()) {
        QString value = text(valueField);
        if (names)
            value = QString::fromStdString(sql::quoteText(valueField.asString()));
        rows.push_back({text(ds.fieldByName("ID")), text(ds.fieldByName("ParentCode")), value});
    }
    // Names are complete SQL literals already; a further list quoting would break them.
    return JoinDeptSubtree(rows, root, !names);
}

QString TSystemFunctionRight::GetDeptNames()
{
    // Recomputed whenever empty, which LoadRights makes it for every user but SYS; the
    // administrator gets the non-empty default " select mc from bm " unchanged.
    if (DeptNames.isEmpty())
        DeptNames = DeptSubtree(GroupDept, "mc", DeptTreeQuery);
    return DeptNames;
}

} // namespace ko::client
