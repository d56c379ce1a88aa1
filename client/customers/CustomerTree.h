#pragma once

#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class QTreeWidget;
class QTreeWidgetItem;

namespace ko::client {

class ClientDataSet;

/// The main window's customer tree: regions under "客户地区" (nested by their parent codes)
/// and the customer classifications, whose entries load on first expansion. It also turns a
/// node into the condition that narrows the customer list.
class TCustomerTree : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *RegionRoot = "客户地区";
    static constexpr const char *Placeholder = "<空>";
    /// Node roles: the id and the parent id, both as text.
    static constexpr int IdRole = Qt::UserRole;
    static constexpr int ParentIdRole = Qt::UserRole + 1;

    /// `treeData` is the dataset the tree content is read through (the data module's ZC_Tree).
    TCustomerTree(QTreeWidget &tree, ClientDataSet &treeData, QObject *parent = nullptr);

    QTreeWidget &tree() const { return m_tree; }

    /// Clears and rebuilds the tree; classification entries wait for their first expansion.
    void Build();
    /// Fills a classification root still holding its placeholder.
    void LoadChildren(QTreeWidgetItem *node);

    /// The list condition for a node: none for a root (the list stays as it is), "" for a
    /// classification that selects no column, else the " and …" text; a region lists the
    /// customers of its whole subtree.
    static std::optional<QString> ConditionFor(const QTreeWidgetItem *node);
    /// The customer list query with that condition.
    static QString CustomerQuery(const QString &condition);
    /// An SQL text literal: single quotes around, inner quotes doubled.
    static QString Quoted(const QString &text);
    /// Whether the caption names one of the customer classifications.
    static bool IsClassification(const QString &caption);
    /// The image of a node in that state (see TMainIcons::TreeImage).
    static int ImageIndex(bool hasChildren, bool expanded, bool selected);

    /// Sets every node's image from its state.
    void UpdateImages();

private:
    void addRegions(QTreeWidgetItem *root);
    void addClassificationRoots();
    QTreeWidgetItem *findById(const QString &id) const;

    QTreeWidget &m_tree;
    ClientDataSet &m_treeData;
    QList<QIcon> m_images;
};

} // namespace ko::client
