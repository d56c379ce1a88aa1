/*
 * Builds the main window's customer tree and turns a chosen node into a filter for the customer
 * list. Build puts a region root at the top, filled from DQ and nested by parent code, then one
 * root per classification, each holding a placeholder child. Expanding a root runs LoadChildren,
 * which replaces the placeholder with that classification's Pub_Project entries. Expanding,
 * collapsing and changing the current item all re-run UpdateImages, so the icons follow each
 * node's state. Every node keeps its id and parent id as text under IdRole and ParentIdRole, which
 * findById and ConditionFor read back.
 */
#include "client/customers/CustomerTree.h"

#include "client/customers/MainIcons.h"
#include "client/data/ClientDataSet.h"
#include "client/widgets/SlotGuard.h"
#include "shared/sql/RunSql.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace ko::client {

namespace {

// Every caption IsClassification accepts, "客户分类" included, though no root in the tree carries that
// caption.
const QStringList &classifications()
{
    static const QStringList names = {"客户分类", "客户等级", "客户来源", "客户状态", "信用等级"};
    return names;
}

// The classification roots shown in the tree, in order ("客户分类" has none).
const QStringList &classificationRoots()
{
    static const QStringList names = {"客户等级", "客户来源", "客户状态", "信用等级"};
    return names;
}

QString text(ClientDataSet &dataSet, const char *field)
{
    return QString::fromStdString(dataSet.fieldByName(field).asString());
}

// Id and parent id are kept as text, so findById compares them and ConditionFor joins them without
// converting.
QTreeWidgetItem *makeNode(QTreeWidgetItem *parent, const QString &caption, const QString &id,
                          const QString &parentId)
{
    auto *node = new QTreeWidgetItem(parent, QStringList{caption});
    node->setData(0, TCustomerTree::IdRole, id);
    node->setData(0, TCustomerTree::ParentIdRole, parentId);
    node->setToolTip(0, caption);
    return node;
}

} // namespace

TCustomerTree::TCustomerTree(QTreeWidget &tree, ClientDataSet &treeData, QObject *parent)
    : QObject(parent)
    , m_tree(tree)
    , m_treeData(treeData)
    , m_images(TMainIcons::TreeImages())
{
    // Children load before the images are set, so UpdateImages sees the filled node's child count.
    connect(&m_tree, &QTreeWidget::itemExpanded, this, guarded([this](QTreeWidgetItem *node) {
        LoadChildren(node);
        UpdateImages();
    }));
    connect(&m_tree, &QTreeWidget::itemCollapsed, this,
            guarded(this, &TCustomerTree::UpdateImages));
    connect(&m_tree, &QTreeWidget::currentItemChanged, this,
            guarded(this, &TCustomerTree::UpdateImages));
}

void TCustomerTree::Build()
{
    m_tree.clear();
    auto *root = new QTreeWidgetItem(&m_tree, QStringList{RegionRoot});
    addRegions(root);
    addClassificationRoots();
    // Everything under the first top-level node is collapsed, then only that node and the item
    // just below it (its first child, once it is expanded) are opened again.
    if (m_tree.topLevelItemCount() > 0) {
        QTreeWidgetItem *first = m_tree.topLevelItem(0);
        m_tree.collapseItem(first);
        for (QTreeWidgetItemIterator it(first); *it; ++it)
            (*it)->setExpanded(false);
        first->setExpanded(true);
        if (QTreeWidgetItem *second = m_tree.itemBelow(first))
            second->setExpanded(true);
    }
    UpdateImages();
}

void TCustomerTree::addRegions(QTreeWidgetItem *root)
{
    QList<QTreeWidgetItem *> regions;
    // When the query fails, no regions are made and the region root stays empty.
    if (sql::RunSql(m_treeData, "select id,mc as name,parentcode as pid from dq", true)) {
        for (m_treeData.first(); !m_treeData.eof(); m_treeData.next())
            regions << makeNode(root, text(m_treeData, "name"), text(m_treeData, "id"),
                                text(m_treeData, "pid"));
    }
    // Each region moves under the first node carrying its parent's id; orphans stay put.
    for (QTreeWidgetItem *node : regions) {
        const QString parentId = node->data(0, ParentIdRole).toString();
        if (parentId.isEmpty())
            continue;
        QTreeWidgetItem *parent = findById(parentId);
        // A region never moves under itself or its own descendants (a cycle of parent codes).
        for (QTreeWidgetItem *up = parent; up; up = up->parent())
            if (up == node)
                parent = nullptr;
        if (!parent)
            continue;
        // An item has one parent at a time, so it is taken from its current one before it is added
        // to the new one.
        node->parent()->removeChild(node);
        parent->addChild(node);
    }
}

void TCustomerTree::addClassificationRoots()
{
    for (const QString &caption : classificationRoots()) {
        auto *root = new QTreeWidgetItem(&m_tree, QStringList{caption});
        // The placeholder makes the root expandable; LoadChildren recognises it by its text and
        // loads the entries only then.
        new QTreeWidgetItem(root, QStringList{Placeholder});
    }
}

QTreeWidgetItem *TCustomerTree::findById(const QString &id) const
{
    for (QTreeWidgetItemIterator it(&m_tree); *it; ++it)
        if ((*it)->data(0, IdRole).toString() == id)
            return *it;
    return nullptr;
}

void TCustomerTree::LoadChildren(QTreeWidgetItem *node)
{
    // Only a node whose first child is still the placeholder loads. A root whose query returns no
    // rows is left with no children and is never queried again.
    if (!node || node->childCount() == 0 || node->child(0)->text(0) != Placeholder)
        return;
    m_tree.setUpdatesEnabled(false);
    qDeleteAll(node->takeChildren());
    const QString caption = node->text(0);
    // The subquery finds the itemtype of the row named by the caption, and the outer query lists
    // the rows whose parentcode equals it.
    if (IsClassification(caption)
        && sql::RunSql(m_treeData,
                       ("select * from Pub_Project where parentcode =(select itemtype from "
                        "Pub_Project where typename = "
                        + Quoted(caption) + ")")
                               .toStdString(),
                       true)) {
        for (m_treeData.first(); !m_treeData.eof(); m_treeData.next()) {
            const QString itemType = text(m_treeData, "itemtype");
            // An entry's itemtype serves as both its id and its parent id.
            makeNode(node, text(m_treeData, "typename"), itemType, itemType);
        }
    }
    m_tree.setUpdatesEnabled(true);
}

std::optional<QString> TCustomerTree::ConditionFor(const QTreeWidgetItem *node)
{
    // Both the region root and the classification roots have no parent, so they leave the list as
    // it is.
    if (!node || !node->parent())
        return std::nullopt;
    const QString parent = node->parent()->text(0);
    const QString caption = node->text(0);
    if (IsClassification(parent)) {
        if (parent == QStringLiteral("客户来源"))
            return " and Laiy=" + Quoted(caption);
        if (parent == QStringLiteral("客户状态"))
            return " and Zhuangt=" + Quoted(caption);
        if (parent == QStringLiteral("信用等级"))
            return " and Xingy=" + Quoted(caption);
        // An entry under "客户等级" narrows nothing.
        return QString();
    }
    // The region's whole subtree as the tree holds it: the tree never nests a region under its
    // own descendant, so the walk ends even where the stored parent codes form a cycle.
    QStringList ids;
    // Breadth-first walk. Example: region 3 holding 7, which holds 9, gives " and (K.DQID
    // In(3,7,9))".
    QList<const QTreeWidgetItem *> pending{node};
    while (!pending.isEmpty()) {
        const QTreeWidgetItem *region = pending.takeFirst();
        ids << region->data(0, IdRole).toString();
        for (int i = 0; i < region->childCount(); ++i)
            pending << region->child(i);
    }
    return " and (K.DQID In(" + ids.join(',') + "))";
}

QString TCustomerTree::CustomerQuery(const QString &condition)
{
    // The condition follows "where 1=1", so it must be empty or start with " and". Left joins keep
    // customers that have no region or level.
    return " select K.*,D.MC as aDQMC,VIPName, K.QMJE-K.YXJE as aSJJE  from (KH K left outer "
           "join DQ D on K.DQID=D.ID) left outer join VIP V on K.LevelID=V.id where 1=1 "
           + condition + " order by K.BH";
}

QString TCustomerTree::Quoted(const QString &text)
{
    QString doubled = text;
    // Example: O'Neil becomes 'O''Neil'.
    doubled.replace('\'', QLatin1String("''"));
    return '\'' + doubled + '\'';
}

bool TCustomerTree::IsClassification(const QString &caption)
{
    return classifications().contains(caption);
}

int TCustomerTree::ImageIndex(bool hasChildren, bool expanded, bool selected)
{
    if (hasChildren)
        return selected || expanded ? TMainIcons::OpenFolder : TMainIcons::ClosedFolder;
    return selected ? TMainIcons::SelectedLeaf : TMainIcons::Leaf;
}

void TCustomerTree::UpdateImages()
{
    const QList<QIcon> &images = m_images;
    // With fewer than three images, the icons are left unchanged.
    if (images.size() <= 2)
        return;
    for (QTreeWidgetItemIterator it(&m_tree); *it; ++it) {
        QTreeWidgetItem *node = *it;
        const int index = ImageIndex(node->childCount() > 0, node->isExpanded(),
                                     node == m_tree.currentItem());
        node->setIcon(0, images.at(index));
    }
}

} // namespace ko::client
