#pragma once

#include <QString>
#include <QStringList>
#include <Qt>

#include <functional>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace ko::client {

/// What the rights screen's tree items keep beside their text. The item tree uses the key and
/// parent roles for `FuncItemNo` and `PrevItemNo`.
enum RightsRole : int {
    KeyRole = Qt::UserRole, ///< FuncNodeNo / FuncItemNo
    ParentKeyRole,          ///< PrevNodeNo / PrevItemNo
    ObjectTypeRole,
    ObjectNameRole,
    FuncItemsRole,
};

/// Every item of `tree`, parents before their children, in the order the tree shows them.
std::vector<QTreeWidgetItem *> treeOrder(const QTreeWidget &tree);

/// Moves each of `items` (in that order) that names a parent key under the first item of the
/// tree with that key, as its last child. An item whose parent is missing, or would be the item
/// itself or one of its descendants (a cycle in the stored keys), stays where it is.
void nestUnderParents(QTreeWidget &tree, const std::vector<QTreeWidgetItem *> &items);

bool isTicked(const QTreeWidgetItem &item);
void setTicked(QTreeWidgetItem &item, bool ticked);

/// Gives every descendant of `item` its tick, depth first; `visit` runs first for `item` and
/// then for each descendant after it got the tick.
void cascadeTick(QTreeWidgetItem &item, const std::function<void(QTreeWidgetItem &)> &visit);

/// A ticked item ticks its unticked parent; an unticked one unticks its parent when no sibling
/// is ticked; and so on up to the top.
void propagateTickUp(QTreeWidgetItem &item);

/// The item numbers of a `FuncItems` text.
QStringList splitFuncItems(const QString &funcItems);
/// Whether `itemNo` is one of the numbers of `funcItems`, without regard to case.
bool holdsFuncItem(const QString &funcItems, const QString &itemNo);

} // namespace ko::client
