/*
 * Helpers for the rights screen's check-box trees. treeOrder lists items parents first, and
 * nestUnderParents uses it to rebuild nesting from the key roles. cascadeTick pushes a tick down a
 * subtree, and propagateTickUp carries it to the ancestors. The FuncItems helpers read the
 * comma-separated item numbers.
 */
#include "client/system/RightsTreeRoutines.h"

#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace ko::client {

namespace {

// Pre-order: the item itself, then each child's subtree in turn.
void collect(QTreeWidgetItem &item, std::vector<QTreeWidgetItem *> &out)
{
    out.push_back(&item);
    for (int i = 0; i < item.childCount(); ++i)
        collect(*item.child(i), out);
}

// Walks the whole current tree on each call and returns the first item in tree order with that
// key.
QTreeWidgetItem *findByKey(const QTreeWidget &tree, const QString &key)
{
    for (QTreeWidgetItem *item : treeOrder(tree))
        if (item->data(0, KeyRole).toString() == key)
            return item;
    return nullptr;
}

// Walks up from `item`. It is true when `candidate` is `item` itself or one of its ancestors, so
// making `item` a child of `candidate` would form a cycle.
bool isSelfOrAncestorOf(const QTreeWidgetItem &candidate, const QTreeWidgetItem *item)
{
    for (; item; item = item->parent())
        if (item == &candidate)
            return true;
    return false;
}

// A child leaves its parent, and a top-level item leaves the tree's top level. Either way it can
// then be added elsewhere.
void detach(QTreeWidgetItem &item)
{
    if (QTreeWidgetItem *parent = item.parent())
        parent->removeChild(&item);
    else
        item.treeWidget()->takeTopLevelItem(item.treeWidget()->indexOfTopLevelItem(&item));
}

} // namespace

std::vector<QTreeWidgetItem *> treeOrder(const QTreeWidget &tree)
{
    std::vector<QTreeWidgetItem *> out;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        collect(*tree.topLevelItem(i), out);
    return out;
}

void nestUnderParents(QTreeWidget &tree, const std::vector<QTreeWidgetItem *> &items)
{
    for (QTreeWidgetItem *item : items) {
        const QString parentKey = item->data(0, ParentKeyRole).toString();
        if (parentKey.isEmpty())
            continue;
        // The lookup runs against the tree as earlier moves left it, so the order of `items` can
        // change where later items end up.
        QTreeWidgetItem *parent = findByKey(tree, parentKey);
        if (!parent || isSelfOrAncestorOf(*item, parent))
            continue;
        detach(*item);
        parent->addChild(item);
    }
}

bool isTicked(const QTreeWidgetItem &item)
{
    return item.checkState(0) == Qt::Checked;
}

void setTicked(QTreeWidgetItem &item, bool ticked)
{
    item.setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
}

void cascadeTick(QTreeWidgetItem &item, const std::function<void(QTreeWidgetItem &)> &visit)
{
    // `visit` runs before the tick is read, so whatever tick it leaves on `item` is the one its
    // children get.
    visit(item);
    const bool ticked = isTicked(item);
    for (int i = 0; i < item.childCount(); ++i) {
        QTreeWidgetItem &child = *item.child(i);
        setTicked(child, ticked);
        cascadeTick(child, visit);
    }
}

void propagateTickUp(QTreeWidgetItem &item)
{
    for (QTreeWidgetItem *child = &item, *parent = item.parent(); parent;
         child = parent, parent = parent->parent()) {
        // A ticked item ticks its parent and the walk goes on. The ticked parent then ticks its
        // own parent in the next step.
        if (isTicked(*child)) {
            if (!isTicked(*parent))
                setTicked(*parent, true);
            continue;
        }
        // An unticked item unticks its parent only when no child of that parent is ticked.
        // Otherwise the parent stays as it is and the walk still goes up.
        bool anyTicked = false;
        for (int i = 0; i < parent->childCount() && !anyTicked; ++i)
            anyTicked = isTicked(*parent->child(i));
        if (!anyTicked)
            setTicked(*parent, false);
    }
}

QStringList splitFuncItems(const QString &funcItems)
{
    QStringList out;
    // Parts that are empty or blank are dropped and the rest trimmed. For example, "A, ,B,,C "
    // gives A, B, C.
    for (const QString &part : funcItems.split(',', Qt::SkipEmptyParts))
        if (const QString no = part.trimmed(); !no.isEmpty())
            out << no;
    return out;
}

bool holdsFuncItem(const QString &funcItems, const QString &itemNo)
{
    // The item number is trimmed before the case-insensitive match. An empty item number never
    // matches, since no part is empty.
    return splitFuncItems(funcItems).contains(itemNo.trimmed(), Qt::CaseInsensitive);
}

} // namespace ko::client
