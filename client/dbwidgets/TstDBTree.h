#pragma once

#include "client/dbwidgets/DbTreeTypes.h"

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QTreeWidget>

#include <functional>
#include <vector>

namespace ko::client {

class ClientDataSet;
class DataSource;

/// A tree view over a self-referencing table: every row of the dataset becomes a node under the
/// node whose key equals the row's parent key. The whole tree is built when the dataset opens;
/// afterwards the window that edits the rows keeps it current node by node through the four
/// calls around posts and deletes, so a large tree is never rebuilt for one change. Rows whose
/// parent is missing, or whose placement would form a loop, wait under the root as orphans
/// until a row with their parent key arrives.
class TstDBTree : public QTreeWidget
{
    Q_OBJECT

public:
    static constexpr const char *RootText = "全部";
    /// Lets the owner attach a value of its own to each node when it is made or refreshed.
    using AddDataEvent = std::function<void(TstDBTree &tree, QVariant &data)>;
    /// Runs after the tree chose a node's image and may change it (-1: no image).
    using ImageIndexEvent = std::function<void(TstDBTree &tree, QTreeWidgetItem *node, int &image)>;

    explicit TstDBTree(QWidget *parent = nullptr);
    ~TstDBTree() override;

    DataSource *dataSource() const { return m_source; }
    /// Binds the tree and builds it when the dataset is open.
    void setDataSource(DataSource *source);

    TDataInfo zncDataInfo;
    TTreeSortType zncSortType = TTreeSortType::tsSortByKey;
    TTreeOptions zncOptions;
    AddDataEvent OnAddData;
    ImageIndexEvent OnGetImageIndex;

    /// The images the nodes choose from; with more than two, the tree's own rule applies.
    void setImages(QList<QIcon> images);
    const QList<QIcon> &images() const { return m_images; }
    /// The image index a node shows now (-1: none), and its image when selected.
    static int ImageIndexOf(const QTreeWidgetItem *node);
    static int SelectedImageIndexOf(const QTreeWidgetItem *node);

    /// Clears the tree and builds it again from every row of the dataset.
    void Rebuild();

    // Single-node upkeep for the window that edits the rows ---------------------------------
    /// Just before the dataset posts the current row.
    void BeforePostNode();
    /// After the post reached the server: refreshes the row's node or adds it.
    void AfterPostNode();
    /// Just before the current row is deleted.
    void BeforeDeleteNode();
    /// After the delete reached the server: drops the node; its children wait under the root.
    void AfterDeleteNode();

    /// The node of the dataset's current row, or null.
    QTreeWidgetItem *CurrentNode() const;
    /// The node's key; empty for null, for the root and for a node that is no row's.
    QString NodeKey(const QTreeWidgetItem *node) const;
    /// The node with that key (compared without regard to case), or null.
    QTreeWidgetItem *FindNode(const QString &key) const;
    /// Moves the dataset to the node's row (posting a row being edited first).
    void GotoNode(QTreeWidgetItem *node);
    /// The node's record; null for the root and for foreign items.
    const TDbTreeRec *NodeRecord(const QTreeWidgetItem *node) const;

    QTreeWidgetItem *RootNode() const { return m_root; }
    /// The node under the mouse at the last button press, or null.
    QTreeWidgetItem *ClickedNode() const { return m_clicked; }
    /// Whether the node waits under the root for its parent.
    bool IsOrphan(const QTreeWidgetItem *node) const;
    /// Whether data is bound: a source with a dataset.
    bool DataBound() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    class Node;

    ClientDataSet *dataSet() const;
    void dataSetActiveChanged();
    void clearTree();
    bool readDisplayFields();
    QString fieldText(const QString &fieldName) const;
    QString nodeText() const;
    QVariant addData() const;
    Node *makeNode();

    Node *findNode(const QString &key) const;
    void insertIntoList(Node *node);
    void removeFromList(Node *node);
    void addOrphan(Node *node);
    void removeOrphan(Node *node);
    bool isOrphan(const Node *node) const;

    QTreeWidgetItem *parentOf(const Node *node) const;
    void moveUnder(Node *node, QTreeWidgetItem *target, bool first);
    void place(Node *node);
    bool placementAllowed(const QString &key, const QString &parentKey) const;
    void refresh(Node *node);
    void adoptOrphans(Node *node);
    void releaseChildren(QTreeWidgetItem *node);
    void deleteNode(Node *node);

    void sortChildren(QTreeWidgetItem *parent);
    void sortAll(QTreeWidgetItem *parent);
    void updateImage(QTreeWidgetItem *node);
    void updateImages(QTreeWidgetItem *node);
    void nodeExpanded(QTreeWidgetItem *node);

    QPointer<DataSource> m_source;
    QList<QIcon> m_images;
    QStringList m_displayFields;
    /// Every row node, sorted by key without regard to case.
    std::vector<Node *> m_nodes;
    std::vector<Node *> m_orphans;
    Node *m_remembered = nullptr;
    QString m_rememberedKey;
    QTreeWidgetItem *m_root = nullptr;
    QTreeWidgetItem *m_clicked = nullptr;
    /// While building, nodes are placed on their records, not yet in the view.
    bool m_building = false;
};

} // namespace ko::client
