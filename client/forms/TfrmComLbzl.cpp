/*
 * Builds the wider-buttoned list window on top of the base list window. It widens every tool-bar
 * button, relabels the change button and the tree head, and adds two list items: a hidden tool-bar
 * button placed before the select-exit button, and a popup-menu entry held checked.
 */
#include "client/forms/TfrmComLbzl.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace ko::client {

TfrmComLbzl::TfrmComLbzl(QWidget *parent)
    : TfrmComJbzl(parent)
{
    setObjectName("frmComLbzl");
    for (QAction *action : ToolBar1->actions())
        if (auto *button = qobject_cast<QToolButton *>(ToolBar1->widgetForAction(action)))
            button->setMinimumWidth(ButtonWidth);
    aModify->setIconText("编辑");
    PanelControlHead->setText("  所有");

    auto *list = new QAction(" 列表 ", this);
    list->setObjectName("aList");
    list->setVisible(false);
    // The hidden list action goes just before the select-exit button's action. The widening loop
    // above has already run, so the button made for it keeps its default width.
    ToolBar1->insertAction(btnSelectExit->defaultAction(), list);
    btnList = qobject_cast<QToolButton *>(ToolBar1->widgetForAction(list));
    btnList->setObjectName("btnList");

    // The list is the window's one view: the entry stays checked.
    mnuList = PopupMenu1->addAction("资料列表(&I)");
    mnuList->setObjectName("mnuList");
    mnuList->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    mnuList->setCheckable(true);
    mnuList->setChecked(true);
    connect(mnuList, &QAction::toggled, mnuList, [this] { mnuList->setChecked(true); });
}

} // namespace ko::client
