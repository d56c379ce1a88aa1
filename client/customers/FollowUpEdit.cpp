#include "client/customers/FollowUpEdit.h"

#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DbEdit.h"
#include "client/dbwidgets/DbMemo.h"
#include "client/dbwidgets/DbNumberEdit.h"
#include "client/session/Dm.h"

#include <QGridLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

namespace ko::client {

FollowUpEdit::FollowUpEdit(const char *name, QStringList dateColumns, QWidget *parent)
    : TfrmComEdit(parent)
    , m_dateColumns(std::move(dateColumns))
{
    setObjectName(name);
    setWindowTitle(name);
    // The opener hands over the grid's data source; until then the windows edit the records
    // the main window lists.
    DataSource &records = Data().sEditTable();
    RzDBEdit_ID->bind(&records, "id");
    RzDBEdit_ID->hide();

    m_grid = new QGridLayout(TabSheet_JBXX);
    m_grid->setContentsMargins(10, 10, 10, 10);
    m_grid->setHorizontalSpacing(6);
    m_grid->setVerticalSpacing(6);
    m_grid->setColumnStretch(1, 1);
    m_grid->setColumnStretch(3, 1);
}

QStringList FollowUpEdit::CustomerParams(const QString &customerId, const QString &customerName)
{
    return {"khid=" + customerId, "khmc=" + customerName};
}

void FollowUpEdit::placeControl(QWidget &widget, DbControl &control, const char *name,
                                const char *label, const char *field, int row, int column, int span)
{
    widget.setObjectName(name);
    control.bind(&Data().sEditTable(), field);
    auto *caption = new QLabel(QString::fromUtf8(label), TabSheet_JBXX);
    caption->setObjectName(QString::fromUtf8(name) + "_Label");
    caption->setBuddy(&widget);
    // A multi-line box takes the height the window has to spare, its caption at its top.
    auto *memo = qobject_cast<DbMemo *>(&widget);
    const bool multiLine = memo != nullptr;
    if (memo) {
        m_grid->setRowStretch(row, 1);
        // Tab goes on to the next field, as in every other control; Enter breaks the line.
        memo->setTabChangesFocus(true);
    }
    const int gridColumn = column * 2;
    m_grid->addWidget(caption, row, gridColumn,
                      Qt::AlignRight | (multiLine ? Qt::AlignTop : Qt::AlignVCenter));
    m_grid->addWidget(&widget, row, gridColumn + 1, 1, span * 2 - 1);
    m_controls.push_back(&widget);
}

void FollowUpEdit::fieldsThenButtons()
{
    // The page's tab bar would otherwise sit between the last field and the buttons.
    QWidget *last = RzPageClient->tabBar();
    for (QWidget *w : m_controls) {
        setTabOrder(last, w);
        last = w;
    }
    for (QPushButton *b : {btnPrior_New, btnNext_New, btnInsert_New, btnOk_New, btnCancel_New}) {
        setTabOrder(last, b);
        last = b;
    }
}

void FollowUpEdit::showOnly(DbEdit &edit)
{
    edit.setControlReadOnly(true);
    // Greyed like the window, so that nobody expects to type into it.
    QPalette palette = edit.palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    edit.setPalette(palette);
}

void FollowUpEdit::FormShow()
{
    // Without a multi-line box the rows keep together at the top.
    bool stretched = false;
    for (int row = 0; row < m_grid->rowCount(); ++row)
        stretched = stretched || m_grid->rowStretch(row) > 0;
    if (!stretched)
        m_grid->setRowStretch(m_grid->rowCount(), 1);
    TfrmComEdit::FormShow();
    fieldsThenButtons();
    // Typing starts in the first field that takes input.
    for (QWidget *w : m_controls) {
        if (auto *control = dynamic_cast<DbControl *>(w); control && control->canModify()) {
            w->setFocus();
            break;
        }
    }
}

void FollowUpEdit::dsOnNewRecord(ClientDataSet &ds)
{
    TfrmComEdit::dsOnNewRecord(ds);
    ds.fieldByName("CustId").setAsString(ParamValue("khid").toStdString());
    ds.fieldByName("QC").setAsString(ParamValue("khmc").toStdString());
    if (m_dateColumns.isEmpty())
        return;
    const std::string today = Data().GetServerDate();
    for (const QString &column : m_dateColumns)
        ds.fieldByName(column.toStdString()).setAsString(today);
}

} // namespace ko::client
