/*
 * A dialog that shows a tree table as a tree and lets the user pick a parent node from it. The
 * constructor makes its own dataset over the "pItemType" provider, binds it to the tree through
 * dsSearch, and SetSearchType can later switch provider and tree columns by kind. The dataset is
 * opened on the first show and closed in done, on OK and on cancel alike. btnOkClick records the
 * chosen key and name, then refuses a node that would make the edited row its own ancestor, or the
 * root when no own key is set.
 */
#include "client/forms/TSearchModalFrm.h"

#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DataSource.h"
#include "client/dbwidgets/TstDBTree.h"
#include "client/session/Dm.h"
#include "client/session/NetCardInfo.h"
#include "client/widgets/MessageBox.h"
#include "client/widgets/SlotGuard.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace ko::client {

namespace {

// Design size of the dialog.
constexpr int DesignWidth = 447;
constexpr int DesignHeight = 348;
// Rows fetched per packet by the search dataset.
constexpr int SearchPacketRecords = 50;

// One kind of table: the provider to query, the key and display fields for the tree, and the
// window caption.
struct SearchKind
{
    const char *kind;
    const char *provider;
    const char *key;
    const char *display;
    const char *caption;
};

// Kinds matched case-insensitively by SetSearchType; any other text leaves the "pItemType" setup
// of the constructor.
constexpr SearchKind searchKinds[] = {
        {"itemtype", "pItemType", "ItemType", "TypeName", "选择上级货品类别"},
        {"dq", "pDq", "ID", "MC", "选择上级地区"},
        {"depart", "pBm", "ID", "MC", "选择上级部门"},
};

} // namespace

// The dataset is owned here; the destructor detaches dsSearch before m_search goes.
TSearchModalFrm::TSearchModalFrm(QWidget *parent)
    : QDialog(parent)
    , m_search(Data().NewDataSet("cdsSearch", "pItemType"))
{
    setObjectName("SearchModalFrm");
    setWindowTitle("查找模板");
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(DesignWidth, DesignHeight);
    // Set before the first open, which happens in showEvent.
    m_search->setPacketRecords(SearchPacketRecords);
    dsSearch = new DataSource(m_search.get(), this);
    dsSearch->setObjectName("dsSearch");

    auto *layout = new QVBoxLayout(this);
    stDBTree1 = new TstDBTree(this);
    stDBTree1->setObjectName("stDBTree1");
    stDBTree1->zncOptions = TTreeOption::stRootNode;
    // The order is key field, parent field, then the display field twice, as SetSearchType repeats
    // it per kind.
    stDBTree1->zncDataInfo = {"ItemType", "ParentCode", "TypeName", "TypeName"};
    const QIcon leaf = style()->standardIcon(QStyle::SP_FileIcon);
    stDBTree1->setImages({style()->standardIcon(QStyle::SP_DirOpenIcon),
                          style()->standardIcon(QStyle::SP_DirClosedIcon), leaf, leaf});
    stDBTree1->setDataSource(dsSearch);
    layout->addWidget(stDBTree1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOk = new QPushButton("选中退出", this);
    btnOk->setObjectName("btnOk");
    btnOk->setDefault(true);
    btnCancel = new QPushButton("取消(&C)", this);
    btnCancel->setObjectName("btnCancel");
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    // OK and a double click on a node go through the same checks; errors go through guarded.
    connect(btnOk, &QPushButton::clicked, this, guarded(this, &TSearchModalFrm::btnOkClick));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(stDBTree1, &QTreeWidget::itemDoubleClicked, this,
            guarded(this, &TSearchModalFrm::btnOkClick));
}

TSearchModalFrm::~TSearchModalFrm()
{
    // The tree and the source stop following the dataset before it goes.
    dsSearch->setDataSet(nullptr);
}

// The own key is kept even when the kind matches no entry.
void TSearchModalFrm::SetSearchType(const QString &kind, const QString &ownKey)
{
    OwnKey = ownKey;
    for (const SearchKind &k : searchKinds) {
        if (kind.compare(k.kind, Qt::CaseInsensitive) != 0)
            continue;
        // Closed before the provider changes so the next open queries the new table.
        m_search->close();
        m_search->setProviderName(k.provider);
        stDBTree1->zncDataInfo = {k.key, "ParentCode", k.display, k.display};
        setWindowTitle(k.caption);
    }
}

void TSearchModalFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // std::exchange returns the old flag, so the setup runs on the first show only.
    if (std::exchange(m_shown, true))
        return;
    // The dataset is opened here unless a caller opened it already; the tree is expanded and the
    // node the tree reports as CurrentNode is selected.
    runGuarded([this] {
        if (!m_search->isOpen())
            m_search->open();
        stDBTree1->expandAll();
        stDBTree1->setFocus();
        if (QTreeWidgetItem *node = stDBTree1->CurrentNode())
            stDBTree1->setCurrentItem(node);
    });
}

void TSearchModalFrm::done(int result)
{
    // Closing goes through runGuarded, so an error while closing still lets QDialog::done finish
    // the dialog.
    runGuarded([this] { m_search->close(); });
    QDialog::done(result);
}

bool TSearchModalFrm::inOwnSubtree(const QTreeWidgetItem *node) const
{
    // Walks up through parent() to the top; a null node gives false, and keys compare in any
    // letter case.
    for (const QTreeWidgetItem *up = node; up; up = up->parent())
        if (stDBTree1->NodeKey(up).compare(OwnKey, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TSearchModalFrm::btnOkClick()
{
    // With no selected node the earlier ChosenKey and ChosenName stay.
    if (QTreeWidgetItem *node = stDBTree1->currentItem()) {
        ChosenKey = stDBTree1->NodeKey(node);
        ChosenName = node->text(0);
    }
    if (!OwnKey.isEmpty()) {
        // Below its own node the row would become its own ancestor.
        const QTreeWidgetItem *chosen = stDBTree1->FindNode(ChosenKey);
        // Example: with OwnKey "03", choosing "03" shows the self message, and a node "0301" under
        // "03" shows the subtree message; an empty ChosenKey passes.
        if (!ChosenKey.isEmpty()
            && (ChosenKey.compare(OwnKey, Qt::CaseInsensitive) == 0 || inOwnSubtree(chosen))) {
            ShowMessageBox(ChosenKey.compare(OwnKey, Qt::CaseInsensitive) == 0
                                   ? "不能选择自己作为上级节点！"
                                   : "不能选择自己的下级节点作为上级节点！",
                           NetCardInfo().AppTitle, MessageIcon::Warning);
            return;
        }
    } else if (ChosenName == QString::fromUtf8(TstDBTree::RootText)) {
        ShowMessageBox("不能选择【全部】节点！", NetCardInfo().AppTitle, MessageIcon::Warning);
        return;
    }
    accept();
}

} // namespace ko::client
