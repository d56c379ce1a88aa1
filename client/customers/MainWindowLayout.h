#pragma once

#include <QAction>
#include <QString>

#include <functional>

class QAction;
class QLabel;
class QMainWindow;
class QMenu;
class QPushButton;
class QTabBar;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QWidget;

namespace ko::client {

class DbGrid;

/// The widgets of the main window, created with their names, captions and sizes; the window
/// gives them their behaviour.
class TMainWindowLayout
{
public:
    /// Creates every widget as a child of `window`.
    explicit TMainWindowLayout(QMainWindow &window);

    static constexpr int DesignWidth = 1107;
    static constexpr int DesignHeight = 661;
    static constexpr int LeftPanelWidth = 185;
    static constexpr int TabAreaHeight = 195;
    static constexpr int StatusPanelWidths[4] = {180, 120, 110, 50};

    /// The menu entry (action) or tool bar button with that object name; throws when none.
    QAction *action(const QString &name) const;
    QToolButton *button(const QString &name) const;
    /// Connects a menu entry and, when given, its tool bar button to `handler`; the button
    /// triggers the entry and is enabled while the entry is.
    void onTriggered(const QString &entry, const QString &toolButton,
                     const std::function<void()> &handler) const;
    /// Keeps `copy` (a button or an action) enabled exactly while `source` is: a copy of an
    /// entry must not bypass the entry's right.
    template<class Copy>
    static void FollowEnabled(QAction &source, Copy &copy)
    {
        copy.setEnabled(source.isEnabled());
        QObject::connect(&source, &QAction::changed, &copy,
                         [&source, &copy] { copy.setEnabled(source.isEnabled()); });
    }

    QMenu *menuCustomer = nullptr;
    QMenu *popGrid = nullptr;
    QToolBar *toolBar = nullptr;
    QWidget *panelLeft = nullptr;
    QToolButton *treeRefresh = nullptr;
    QToolButton *treeClose = nullptr;
    QTreeWidget *tree = nullptr;
    DbGrid *customerGrid = nullptr;
    QTabBar *tabs = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnModify = nullptr;
    QPushButton *btnDelete = nullptr;
    DbGrid *followUpGrid = nullptr;
    QLabel *statusPanels[4] = {};

private:
    void buildMenus();
    void buildToolBar();
    QWidget *buildLeftPanel();
    QWidget *buildTabArea();
    void buildStatusBar();
    QAction *addEntry(QMenu *menu, const QString &name, const QString &caption);

    QMainWindow &m_window;
};

} // namespace ko::client
