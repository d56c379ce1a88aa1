/*
 * Shows a dataset's rows as a tree. Each row becomes a node keyed by its key field, hung under the
 * node whose key equals its parent-key field. Rebuild reads every row once, keeps the nodes in
 * m_nodes sorted case-insensitively by key for binary search, and places them. Rows whose parent
 * is missing, or whose placement would close a loop, become orphans under the root node or at top
 * level, and are adopted when a matching parent appears. The Before/After Post and Delete methods
 * are called in pairs around a post or delete, so only the affected node changes instead of the
 * whole tree.
 */
#include "client/dbwidgets/TstDBTree.h"

#include "client/data/ClientDataSet.h"
#include "client/data/ControlsSuspended.h"
#include "client/data/ScopedValue.h"
#include "client/dbwidgets/DataSource.h"
#include "client/widgets/SlotGuard.h"

#include <QHash>
#include <QMouseEvent>
#include <QSignalBlocker>

#include <algorithm>
#include <memory>

namespace ko::client {

namespace {

// Item data roles that hold each node's image indexes, read back by ImageIndexOf and
// SelectedImageIndexOf.
constexpr int ImageRole = Qt::UserRole + 40;
constexpr int SelectedImageRole = Qt::UserRole + 41;

bool sameKey(const QString &a, const QString &b)
{
    // Lookups ignore case, matching the order of m_nodes. Sibling display order (Node::operator<)
    // does not ignore case.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

/// A row's node: its record, and while the tree is built, the parent it is going to hang under.
class TstDBTree::Node : public QTreeWidgetItem
{
public:
    // The item type lets As tell row nodes apart from the plain root item.
    static constexpr int ItemType = QTreeWidgetItem::UserType + 41;

    Node()
        : QTreeWidgetItem(ItemType)
    {}

    /// Siblings sort by their key texts, ordinal and ascending.
    bool operator<(const QTreeWidgetItem &other) const override
    {
        const auto *node = As(&other);
        // An item that is not a Node compares as an empty key.
        return QString::compare(rec.Key, node ? node->rec.Key : QString()) < 0;
    }

    static Node *As(QTreeWidgetItem *item)
    {
        // Null for the root item or any item that is not a Node.
        return item && item->type() == ItemType ? static_cast<Node *>(item) : nullptr;
    }
    static const Node *As(const QTreeWidgetItem *item)
    {
        return item && item->type() == ItemType ? static_cast<const Node *>(item) : nullptr;
    }

    TDbTreeRec rec;
    // pendingParent matters only while m_building is set. orphan mirrors membership in m_orphans.
    QTreeWidgetItem *pendingParent = nullptr;
    bool orphan = false;
};

TstDBTree::TstDBTree(QWidget *parent)
    : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The selection stays visible when the tree loses the focus to the list beside it.
    QPalette palette = this->palette();
    // Copies the active highlight colours to the inactive group.
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(palette);
    connect(this, &QTreeWidget::itemExpanded, this, guarded(this, &TstDBTree::nodeExpanded));
    // Collapsing only needs the node's image updated.
    connect(this, &QTreeWidget::itemCollapsed, this, guarded(this, &TstDBTree::updateImage));
}

TstDBTree::~TstDBTree() = default;

void TstDBTree::setDataSource(DataSource *source)
{
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source) {
        connect(m_source, &DataSource::activeChanged, this,
                guarded(this, &TstDBTree::dataSetActiveChanged));
        connect(m_source, &DataSource::dataSetReplaced, this,
                guarded(this, &TstDBTree::dataSetActiveChanged));
    }
    // Rebuilds at once. A null source leaves an empty tree.
    dataSetActiveChanged();
}

void TstDBTree::setImages(QList<QIcon> images)
{
    m_images = std::move(images);
    // Applies the new images to every node.
    updateImages(invisibleRootItem());
}

int TstDBTree::ImageIndexOf(const QTreeWidgetItem *node)
{
    const QVariant image = node ? node->data(0, ImageRole) : QVariant();
    // -1 when the node has no image stored.
    return image.isValid() ? image.toInt() : -1;
}

int TstDBTree::SelectedImageIndexOf(const QTreeWidgetItem *node)
{
    const QVariant image = node ? node->data(0, SelectedImageRole) : QVariant();
    return image.isValid() ? image.toInt() : -1;
}

ClientDataSet *TstDBTree::dataSet() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

bool TstDBTree::DataBound() const
{
    return dataSet() != nullptr;
}

void TstDBTree::dataSetActiveChanged()
{
    Rebuild();
}

void TstDBTree::clearTree()
{
    // The pointers are reset before clear() deletes the items, so none of them is left dangling.
    m_remembered = nullptr;
    m_clicked = nullptr;
    m_root = nullptr;
    m_nodes.clear();
    m_orphans.clear();
    clear();
}

bool TstDBTree::readDisplayFields()
{
    // Example: "Code, Name" gives the fields Code and Name, trimmed. An empty DisplayFields shows
    // the key alone.
    const QString names = zncDataInfo.DisplayFields.isEmpty() ? zncDataInfo.KeyField
                                                              : zncDataInfo.DisplayFields;
    m_displayFields.clear();
    for (const QString &name : names.split(',')) {
        const QString trimmed = name.trimmed();
        // Callers must have checked dataSet(). Any missing field fails, and Rebuild then leaves
        // the tree empty.
        if (!dataSet()->findField(trimmed.toStdString()))
            return false;
        m_displayFields << trimmed;
    }
    return true;
}

QString TstDBTree::fieldText(const QString &fieldName) const
{
    ClientDataSet *ds = dataSet();
    Field *field = ds && ds->isOpen() ? ds->findField(fieldName.toStdString()) : nullptr;
    // Empty text without an open dataset or without such a field.
    return field ? QString::fromStdString(field->asString()) : QString();
}

QString TstDBTree::nodeText() const
{
    QStringList texts;
    for (const QString &name : m_displayFields)
        texts << fieldText(name);
    // The display fields' texts are joined by single spaces.
    return texts.join(' ');
}

QVariant TstDBTree::addData() const
{
    QVariant data;
    // The owner's hook may fill the node's data; otherwise it stays an empty QVariant.
    if (OnAddData)
        OnAddData(const_cast<TstDBTree &>(*this), data);
    return data;
}

TstDBTree::Node *TstDBTree::makeNode()
{
    auto *node = new Node;
    // Reads the dataset's current row.
    node->rec.Key = fieldText(zncDataInfo.KeyField);
    node->rec.UpKey = fieldText(zncDataInfo.UpKeyField);
    node->rec.Data = addData();
    node->setText(0, nodeText());
    return node;
}

void TstDBTree::Rebuild()
{
    clearTree();
    ClientDataSet *ds = dataSet();
    // Without an open dataset, the key field, the parent-key field and every display field, the
    // tree stays empty.
    if (!ds || !ds->isOpen() || !ds->findField(zncDataInfo.KeyField.toStdString())
        || !ds->findField(zncDataInfo.UpKeyField.toStdString()) || !readDisplayFields())
        return;
    if (zncOptions.testFlag(TTreeOption::stRootNode))
        m_root = new QTreeWidgetItem(this, {QString::fromUtf8(RootText)});
    std::vector<std::unique_ptr<Node>> made;
    {
        // The walk moves the cursor through every row, and the bookmark brings it back afterwards.
        // If the bookmarked row has gone, the cursor is left where the walk ended.
        ControlsSuspended suspended(*ds);
        const Bookmark mark = ds->bookmark();
        for (ds->first(); !ds->eof(); ds->next())
            made.push_back(std::unique_ptr<Node>(makeNode()));
        if (ds->bookmarkValid(mark))
            ds->gotoBookmark(mark);
    }
    // While this is set, placing only records pendingParent and does not touch the view.
    ScopedValue building(m_building, true);
    for (auto &node : made)
        m_nodes.push_back(node.release());
    // The stable sort keeps row order among keys that are equal when case is ignored. findNode and
    // insertIntoList rely on this order.
    std::stable_sort(m_nodes.begin(), m_nodes.end(), [](const Node *a, const Node *b) {
        return a->rec.Key.compare(b->rec.Key, Qt::CaseInsensitive) < 0;
    });
    // Nodes are placed from the highest key down. While building, the loop check follows the
    // pending parents recorded so far.
    for (auto it = m_nodes.rbegin(); it != m_nodes.rend(); ++it)
        place(*it);
    // Hang the nodes where placing put them, each sibling list in one go.
    QHash<QTreeWidgetItem *, QList<QTreeWidgetItem *>> children;
    QList<QTreeWidgetItem *> topLevel;
    for (Node *node : m_nodes)
        (node->pendingParent ? children[node->pendingParent] : topLevel) << node;
    for (auto it = children.begin(); it != children.end(); ++it)
        it.key()->addChildren(it.value());
    addTopLevelItems(topLevel);
    collapseAll();
    // Sorts the siblings through Node::operator<, then sets every node's image.
    sortItems(0, Qt::AscendingOrder);
    updateImages(invisibleRootItem());
}

// Node list --------------------------------------------------------------------------------

TstDBTree::Node *TstDBTree::findNode(const QString &key) const
{
    // The same comparison as the sort. With keys equal when case is ignored, the first one in the
    // list is returned.
    auto it = std::lower_bound(m_nodes.begin(), m_nodes.end(), key,
                               [](const Node *n, const QString &k) {
                                   return n->rec.Key.compare(k, Qt::CaseInsensitive) < 0;
                               });
    return it != m_nodes.end() && sameKey((*it)->rec.Key, key) ? *it : nullptr;
}

void TstDBTree::insertIntoList(Node *node)
{
    // upper_bound puts a node after any keys equal to its own, keeping the order that findNode
    // relies on.
    auto it = std::upper_bound(m_nodes.begin(), m_nodes.end(), node,
                               [](const Node *a, const Node *b) {
                                   return a->rec.Key.compare(b->rec.Key, Qt::CaseInsensitive) < 0;
                               });
    m_nodes.insert(it, node);
}

void TstDBTree::removeFromList(Node *node)
{
    m_nodes.erase(std::remove(m_nodes.begin(), m_nodes.end(), node), m_nodes.end());
}

void TstDBTree::addOrphan(Node *node)
{
    // The flag keeps a node from being listed twice in m_orphans.
    if (!node->orphan)
        m_orphans.push_back(node);
    node->orphan = true;
}

void TstDBTree::removeOrphan(Node *node)
{
    if (!node->orphan)
        return;
    m_orphans.erase(std::remove(m_orphans.begin(), m_orphans.end(), node), m_orphans.end());
    node->orphan = false;
}

bool TstDBTree::isOrphan(const Node *node) const
{
    return node && node->orphan;
}

bool TstDBTree::IsOrphan(const QTreeWidgetItem *node) const
{
    return isOrphan(Node::As(node));
}

// Placing ----------------------------------------------------------------------------------

QTreeWidgetItem *TstDBTree::parentOf(const Node *node) const
{
    // During building, parents exist only as pending parents, not yet in the view.
    return m_building ? node->pendingParent : node->parent();
}

void TstDBTree::moveUnder(Node *node, QTreeWidgetItem *target, bool first)
{
    if (m_building) {
        node->pendingParent = target;
        return;
    }
    // Taking an item out of the view forgets which of its nodes were open.
    QList<QTreeWidgetItem *> expanded;
    // Collects every expanded item in the moved subtree, so that each one can be opened again
    // after the move.
    std::function<void(QTreeWidgetItem *)> collect = [&](QTreeWidgetItem *item) {
        if (item->isExpanded())
            expanded << item;
        for (int i = 0; i < item->childCount(); ++i)
            collect(item->child(i));
    };
    collect(node);
    // A move is no choice of the user's: the selection stays where it was, without a word.
    QTreeWidgetItem *selected = currentItem();
    // Blocks the tree's signals during the move; the current item is then put back quietly.
    const QSignalBlocker quiet(this);
    QTreeWidgetItem *from = node->parent() ? node->parent() : invisibleRootItem();
    // A node that is not yet under from is simply inserted.
    if (const int at = from->indexOfChild(node); at >= 0)
        from->takeChild(at);
    QTreeWidgetItem *to = target ? target : invisibleRootItem();
    // first puts the node at the front of its new siblings; otherwise it goes at the end.
    to->insertChild(first ? 0 : to->childCount(), node);
    for (QTreeWidgetItem *item : expanded)
        item->setExpanded(true);
    if (selected && currentItem() != selected)
        setCurrentItem(selected);
    // Both parents' child counts changed, and with them their images.
    updateImage(from);
    updateImage(to);
}

void TstDBTree::place(Node *node)
{
    const QString &parentKey = node->rec.UpKey;
    // By default the node goes to the root node, or to top level when there is none.
    QTreeWidgetItem *target = m_root;
    if (!parentKey.isEmpty()) {
        // A parent key that no row has makes the node an orphan at the default place.
        if (Node *parent = findNode(parentKey))
            target = parent;
        else
            addOrphan(node);
    }
    // Already in place: there is nothing to move. A null target also needs the node to be a real
    // top-level item, since a node outside the view has a null parent too.
    if (parentOf(node) == target && (m_building || target || indexOfTopLevelItem(node) >= 0))
        return;
    // Only a found parent needs the loop check. A loop turns the node into an orphan at the root.
    if (target != m_root && !placementAllowed(node->rec.Key, parentKey)) {
        addOrphan(node);
        target = m_root;
    }
    moveUnder(node, target, true);
}

bool TstDBTree::placementAllowed(const QString &key, const QString &parentKey) const
{
    if (sameKey(key, parentKey))
        return false;
    // Rows may already name each other as parents; a walk longer than there are nodes can only
    // be going round such a circle, and counts as a loop.
    std::size_t steps = m_nodes.size() + 1;
    const Node *at = findNode(parentKey);
    while (at) {
        if (sameKey(at->rec.Key, key))
            return false;
        if (steps-- == 0)
            return false;
        // An orphan's place in the view is not its real parent, so the walk follows its parent key
        // instead.
        at = at->orphan ? findNode(at->rec.UpKey) : Node::As(parentOf(at));
    }
    return true;
}

void TstDBTree::refresh(Node *node)
{
    // Read the row first: whoever follows the tree's selection may move the dataset as soon
    // as nodes move.
    const QString parentKey = fieldText(zncDataInfo.UpKeyField);
    const QString key = fieldText(zncDataInfo.KeyField);
    node->rec.Data = addData();
    node->setText(0, nodeText());
    // A new parent key clears the orphan state before placing, so place can decide it again.
    if (parentKey != node->rec.UpKey) {
        node->rec.UpKey = parentKey;
        removeOrphan(node);
        place(node);
    }
    // A changed key moves the node within m_nodes and releases its children. For example, a change
    // from "a" to "A" releases them, and adoptOrphans takes them back because the keys match when
    // case is ignored.
    if (key != node->rec.Key) {
        removeFromList(node);
        node->rec.Key = key;
        insertIntoList(node);
        releaseChildren(node);
    }
    adoptOrphans(node);
}

void TstDBTree::adoptOrphans(Node *node)
{
    // Walks backwards because adopted entries are erased from m_orphans.
    for (std::size_t i = m_orphans.size(); i-- > 0;) {
        Node *orphan = m_orphans[i];
        if (!sameKey(orphan->rec.UpKey, node->rec.Key))
            continue;
        // An orphan above the node (it waits there because its parent would be its own
        // descendant) cannot hang under it.
        bool above = false;
        // Walks up from the node to see whether this orphan is one of its ancestors.
        for (QTreeWidgetItem *up = node; up && !above; up = up->parent())
            above = up == orphan;
        if (above)
            continue;
        moveUnder(orphan, node, false);
        removeOrphan(orphan);
    }
}

void TstDBTree::releaseChildren(QTreeWidgetItem *node)
{
    // Walks backwards because each move takes a child out of the node.
    for (int i = node->childCount(); i-- > 0;) {
        if (Node *child = Node::As(node->child(i))) {
            // Released children wait at the root as orphans until a parent with their parent key
            // appears.
            moveUnder(child, m_root, false);
            addOrphan(child);
        }
    }
}

void TstDBTree::deleteNode(Node *node)
{
    releaseChildren(node);
    removeFromList(node);
    removeOrphan(node);
    if (m_clicked == node)
        m_clicked = nullptr;
    if (m_remembered == node)
        m_remembered = nullptr;
    // The parent is saved before the delete, so its image can be updated for the lost child.
    QTreeWidgetItem *parent = node->parent();
    delete node;
    if (parent)
        updateImage(parent);
}

// Upkeep around posts and deletes ----------------------------------------------------------

void TstDBTree::BeforePostNode()
{
    // Only an edit remembers a node. After an insert it stays null, and AfterPostNode makes a new
    // node.
    m_remembered = nullptr;
    ClientDataSet *ds = dataSet();
    if (!ds || !ds->isOpen())
        return;
    if (ds->state() == DataSetState::Edit) {
        // The key may be changing with this post: the node belongs to the row's stored key.
        Field *keyField = ds->findField(zncDataInfo.KeyField.toStdString());
        const QString storedKey
                = keyField ? QString::fromStdString(keyField->oldValue().toText()) : QString();
        // The selected node comes first, since several nodes may share a key when case is ignored.
        Node *selected = Node::As(currentItem());
        if (selected && sameKey(selected->rec.Key, storedKey))
            m_remembered = selected;
        else if (Node *byStoredKey = findNode(storedKey))
            m_remembered = byStoredKey;
        else
            m_remembered = findNode(fieldText(zncDataInfo.KeyField));
    }
    // AfterPostNode goes ahead only if the current row still has this key after the post.
    m_rememberedKey = fieldText(zncDataInfo.KeyField);
}

void TstDBTree::AfterPostNode()
{
    // The remembered node is used once and cleared.
    Node *remembered = std::exchange(m_remembered, nullptr);
    // Nothing is done when the tree was not built or the current row's key differs from the one
    // seen before the post.
    if (!dataSet() || m_displayFields.isEmpty()
        || fieldText(zncDataInfo.KeyField) != m_rememberedKey)
        return;
    if (remembered) {
        refresh(remembered);
    } else {
        // The new node is first hung in the view so that moveUnder can find where it is, then
        // listed, placed, and allowed to adopt waiting orphans.
        Node *node = makeNode();
        (m_root ? m_root : invisibleRootItem())->addChild(node);
        insertIntoList(node);
        place(node);
        adoptOrphans(node);
    }
    // Re-sorts siblings, since a new or renamed key may belong elsewhere.
    sortItems(0, Qt::AscendingOrder);
}

void TstDBTree::BeforeDeleteNode()
{
    Node *selected = Node::As(currentItem());
    const QString key = fieldText(zncDataInfo.KeyField);
    // The selected node is preferred when its key matches, because keys may repeat.
    m_remembered = selected && sameKey(selected->rec.Key, key) ? selected : findNode(key);
}

void TstDBTree::AfterDeleteNode()
{
    // The remembered node is consumed. No match means there is nothing to delete.
    if (Node *node = std::exchange(m_remembered, nullptr))
        deleteNode(node);
    sortItems(0, Qt::AscendingOrder);
}

// Finding and going to nodes ---------------------------------------------------------------

QTreeWidgetItem *TstDBTree::CurrentNode() const
{
    // The node of the dataset's current row, or null when unbound.
    return DataBound() ? findNode(fieldText(zncDataInfo.KeyField)) : nullptr;
}

QString TstDBTree::NodeKey(const QTreeWidgetItem *node) const
{
    const Node *n = Node::As(node);
    return n ? n->rec.Key : QString();
}

QTreeWidgetItem *TstDBTree::FindNode(const QString &key) const
{
    return findNode(key);
}

const TDbTreeRec *TstDBTree::NodeRecord(const QTreeWidgetItem *node) const
{
    const Node *n = Node::As(node);
    return n ? &n->rec : nullptr;
}

void TstDBTree::GotoNode(QTreeWidgetItem *node)
{
    ClientDataSet *ds = dataSet();
    const Node *n = Node::As(node);
    // Nothing is done when the node is already the current row's.
    if (!ds || !ds->isOpen() || !n || n == CurrentNode())
        return;
    Field *keyField = ds->findField(zncDataInfo.KeyField.toStdString());
    if (!keyField)
        return;
    // A pending edit is posted before the cursor moves.
    if (ds->editing())
        ds->post();
    const std::string text = n->rec.Key.toStdString();
    Value key(text);
    // Converts the key text to the field's type for locate. Example: "42" becomes int64 42, and a
    // bad number becomes 0. For floats, "1.5" becomes 1.5, and a bad number becomes Null. Date
    // text is kept when it reads as a date, otherwise Null. Any other type searches by text.
    switch (keyField->dataType()) {
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoNumber: {
        bool ok = false;
        const qlonglong number = n->rec.Key.toLongLong(&ok);
        key = Value(std::int64_t(ok ? number : 0));
        break;
    }
    case FieldType::Float:
    case FieldType::Decimal: {
        bool ok = false;
        const double number = n->rec.Key.toDouble(&ok);
        key = ok ? Value(number) : Value();
        break;
    }
    case FieldType::Date:
    case FieldType::DateTime: {
        std::string normal;
        key = normaliseDateText(text, normal) ? Value(text) : Value();
        break;
    }
    default:
        break;
    }
    ds->locate(zncDataInfo.KeyField.toStdString(), {key});
}

// Look ---------------------------------------------------------------------------------------

void TstDBTree::mousePressEvent(QMouseEvent *event)
{
    // The pressed item is remembered before the base class handles the press.
    m_clicked = itemAt(event->position().toPoint());
    QTreeWidget::mousePressEvent(event);
}

void TstDBTree::nodeExpanded(QTreeWidgetItem *node)
{
    // Top-level nodes never collapse their siblings.
    if (zncOptions.testFlag(TTreeOption::stMutexExpand) && node->parent()) {
        QTreeWidgetItem *parent = node->parent();
        for (int i = 0; i < parent->childCount(); ++i)
            if (parent->child(i) != node)
                parent->child(i)->setExpanded(false);
    }
    updateImage(node);
}

void TstDBTree::updateImage(QTreeWidgetItem *node)
{
    if (!node || node == invisibleRootItem())
        return;
    int image = -1;
    int selectedImage = -1;
    // The default images need at least three pictures. Expanded nodes use 0, collapsed nodes with
    // children use 1, and leaves use 2. The selected image is 0 for nodes with children or
    // expanded nodes, and 3 for leaves.
    if (m_images.size() > 2) {
        image = node->isExpanded() ? 0 : node->childCount() > 0 ? 1 : 2;
        selectedImage = node->childCount() > 0 || node->isExpanded() ? 0 : 3;
    }
    if (OnGetImageIndex)
        OnGetImageIndex(*this, node, image);
    node->setData(0, ImageRole, image);
    node->setData(0, SelectedImageRole, selectedImage);
    QIcon icon;
    const auto pixmapOf = [this](int index) {
        // An index out of range gives an empty pixmap, which is then left out of the icon.
        return index >= 0 && index < m_images.size() ? m_images[index].pixmap(16, 16) : QPixmap();
    };
    if (const QPixmap normal = pixmapOf(image); !normal.isNull())
        icon.addPixmap(normal, QIcon::Normal);
    if (const QPixmap selected = pixmapOf(selectedImage); !selected.isNull())
        icon.addPixmap(selected, QIcon::Selected);
    node->setIcon(0, icon);
}

void TstDBTree::updateImages(QTreeWidgetItem *node)
{
    updateImage(node);
    // Recurses through the whole subtree.
    for (int i = 0; i < node->childCount(); ++i)
        updateImages(node->child(i));
}

} // namespace ko::client
