/*
 * Drives a read-only table view over a data source's dataset. DbGridColumn objects hold each
 * column's settings, DbGridModel turns them into model columns, and applyLayout pushes widths,
 * visibility and the sort indicator onto the title bar. Column changes, data source signals and
 * font changes all end in applyLayout, which recomputes the footer, sizes each section, then lets
 * fillWidth stretch the last visible column to the viewport. The selection and the dataset's
 * record number follow each other: syncToDataSet moves the selection and currentChanged moves the
 * record, with m_syncing keeping the two from feeding back. m_applyingLayout marks resizes the
 * grid makes itself, so only user drags are stored into a column's width.
 */
#include "client/dbwidgets/DbGrid.h"

#include "client/data/AbortOperation.h"
#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DataSource.h"
#include "client/dbwidgets/DbGridColumn.h"
#include "client/dbwidgets/DbGridFooter.h"
#include "client/dbwidgets/DbGridModel.h"
#include "client/dbwidgets/GridRoutines.h"
#include "client/widgets/ErrorBox.h"
#include "client/widgets/MessageBox.h"
#include "client/widgets/SlotGuard.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>

namespace ko::client {

namespace {

// Floor for any width defaultWidth picks, even for a short title over a narrow field.
constexpr int MinimumDefaultWidth = 64;
// Room added to a measured title or footer text; only half of it is added to a width derived from
// the field's characters.
constexpr int TitlePadding = 16;
// Column widths are given for the design font, 宋体 9 pt, whose half-width characters are 6 px
// wide (Chinese ones 12 px).
constexpr double DesignHalfWidth = 6.0;
// An unsized column of a long text field stops growing here, in half-width characters.
constexpr int MaxDefaultCharacters = 40;

// Shows an error caught from a title-click sort or from a refused record move.
void showError(const Error &e)
{
    showErrorBox(e);
}

} // namespace

DbGrid::DbGrid(QWidget *parent)
    : QTableView(parent)
    , m_model(new DbGridModel(this))
    , m_footer(new DbGridFooter(*this))
{
    // Registers the pointer type under the name used in the titleClicked signature, so that signal
    // can also travel through queued connections.
    qRegisterMetaType<ko::client::DbGridColumn *>("ko::client::DbGridColumn*");
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // One selected row matches the dataset's single current record, which syncToDataSet and
    // currentChanged keep in step.
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    verticalHeader()->hide();
    // Fixed row heights: the view then never measures rows, which keeps 100,000 rows smooth.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Six pixels over the font height leave room around the text; changeEvent sets the same value
    // again after a font change.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);

    QHeaderView *titles = horizontalHeader();
    titles->setSectionsClickable(true);
    titles->setSectionsMovable(true);
    titles->setHighlightSections(false);
    titles->setDefaultAlignment(Qt::Alignment(int(Qt::AlignCenter) | Qt::TextWordWrap));
    connect(titles, &QHeaderView::sectionClicked, this, guarded(this, &DbGrid::onTitleClicked));
    connect(titles, &QHeaderView::sectionResized, this, guarded(this, &DbGrid::onSectionResized));
    // The footer paints its cells at the title sections' positions, so moving a section or
    // scrolling sideways must repaint it.
    connect(titles, &QHeaderView::sectionMoved, m_footer, qOverload<>(&QWidget::update));
    // A moved section can change which visible column is drawn last, so the fill is worked out
    // again.
    connect(titles, &QHeaderView::sectionMoved, this, guarded(this, &DbGrid::fillWidth));
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_footer,
            qOverload<>(&QWidget::update));

    // After a model reset the selection is put back on the dataset's current row and the sums are
    // computed again.
    connect(m_model, &QAbstractItemModel::modelReset, this, guarded(this, &DbGrid::syncToDataSet));
    connect(m_model, &QAbstractItemModel::modelReset, m_footer,
            guarded(m_footer, &DbGridFooter::recompute));
    connect(m_model, &QAbstractItemModel::dataChanged, m_footer,
            guarded(m_footer, &DbGridFooter::recompute));
    connect(this, &QAbstractItemView::doubleClicked, this,
            guarded(this, &DbGrid::recordDoubleClicked));
    // Starts hidden; footerVisible reads this flag, and recompute skips the sums while it is set.
    m_footer->hide();
}

DbGrid::~DbGrid() = default;

void DbGrid::setDataSource(DataSource *source)
{
    // Every connection from the old source to this grid goes before the new one is connected, so a
    // repeated call does not run the slots twice.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &DataSource::scrolled, this, guarded(this, &DbGrid::syncToDataSet));
        connect(source, &DataSource::activeChanged, this, guarded(this, &DbGrid::refreshColumns));
        connect(source, &DataSource::dataSetReplaced, this, guarded(this, &DbGrid::refreshColumns));
    }
    // The model reloads from the new source, then refreshColumns rebuilds default columns and lays
    // them out.
    m_model->setDataSource(source);
    refreshColumns();
}

DbGridColumn *DbGrid::makeColumn(const QString &fieldName)
{
    // The column's QObject parent is the grid, so any column still held is freed with it; removal
    // and replacement delete columns directly.
    auto *c = new DbGridColumn(*this, fieldName);
    connect(c, &DbGridColumn::changed, this, guarded(this, &DbGrid::onColumnChanged));
    return c;
}

DbGridColumn *DbGrid::addColumn(const QString &fieldName, const QString &title, int width)
{
    // The first explicit column replaces the field-derived default set; from then on only the
    // caller's columns are kept until clearColumns.
    if (m_defaultColumns) {
        qDeleteAll(m_columns);
        m_columns.clear();
        m_defaultColumns = false;
    }
    DbGridColumn *c = makeColumn(fieldName);
    {
        // Each setter emits changed, which is connected to onColumnChanged and would reset the
        // model and lay out each time.
        const QSignalBlocker quiet(c); // one layout pass below, not one per setting
        c->setTitle(title);
        c->setWidth(width);
    }
    m_columns.append(c);
    m_model->setColumns(m_columns);
    applyLayout();
    return c;
}

void DbGrid::removeColumn(int index)
{
    if (index < 0 || index >= m_columns.size())
        return;
    // An explicit set emptied this way stays explicit, so the grid shows no columns rather than
    // falling back to the fields.
    delete m_columns.takeAt(index);
    m_model->setColumns(m_columns);
    applyLayout();
}

void DbGrid::clearColumns()
{
    qDeleteAll(m_columns);
    m_columns.clear();
    // Back in default mode, refreshColumns builds one column per visible field of the open
    // dataset.
    m_defaultColumns = true;
    refreshColumns();
}

QList<DbGridColumn *> DbGrid::visibleColumns() const
{
    QList<DbGridColumn *> shown;
    for (DbGridColumn *column : m_columns) {
        if (column->isVisible())
            shown << column;
    }
    return shown;
}

DbGridColumn *DbGrid::findColumn(const QString &fieldName) const
{
    for (DbGridColumn *c : m_columns) {
        // The first match wins when two columns show the same field.
        if (c->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    }
    return nullptr;
}

void DbGrid::useDefaultColumns()
{
    qDeleteAll(m_columns);
    m_columns.clear();
    // Without an open dataset the default set stays empty until the source becomes active or
    // replaces its dataset, both of which call refreshColumns again.
    const ClientDataSet *ds = m_source && m_source->isActive() ? m_source->dataSet() : nullptr;
    if (!ds)
        return;
    for (const Field *f : ds->fields()) {
        // Fields marked invisible get no column; the columns follow the dataset's field order.
        if (f->visible())
            m_columns.append(makeColumn(QString::fromStdString(f->fieldName())));
    }
}

void DbGrid::refreshColumns()
{
    // Opening creates fields anew: columns bind again, default columns follow the fields.
    if (m_defaultColumns)
        useDefaultColumns();
    // Explicit columns are handed to the model again, which resolves their fields in the newly
    // opened dataset.
    m_model->setColumns(m_columns);
    applyLayout();
}

void DbGrid::onColumnChanged()
{
    // Any setting of any column leads to a full model reset and layout.
    m_model->setColumns(m_columns);
    applyLayout();
}

int DbGrid::defaultWidth(const DbGridColumn &column) const
{
    // The title is measured in the header's font, the footer text in the grid's own font.
    const QFontMetrics titleMetrics(horizontalHeader()->font());
    // With no flags the size covers every line of a title that holds line breaks, so the widest
    // line counts.
    int width = titleMetrics.size(0, column.title()).width() + TitlePadding;
    // A sum cut off on the left would read as another number: make room for it.
    if (footerVisible() && column.index() >= 0)
        width = std::max(width, fontMetrics().horizontalAdvance(m_footer->text(column.index()))
                                        + TitlePadding);
    // A column of its own: as wide as its field's characters, up to a sensible cap.
    if (const Field *f = column.field()) {
        // Display width counts half-width characters: 10 characters at scale 1.0 give 10 × 6 + 8 =
        // 68 px.
        int characters = f->displayWidth();
        // A text field without a display width uses its size, capped: a size of 200 becomes 40
        // characters, 240 + 8 = 248 px at scale 1.0.
        if (characters <= 0 && f->dataType() == FieldType::Text)
            characters = std::min(f->size(), MaxDefaultCharacters);
        if (characters > 0)
            width = std::max(width, qRound(characters * DesignHalfWidth * widthScale())
                                            + TitlePadding / 2);
    }
    return std::max(width, MinimumDefaultWidth);
}

double DbGrid::widthScale() const
{
    // The larger of two ratios: the digit 0 against the design half width, and character 0x4E2D
    // against twice it; a digit 7.2 px wide gives 1.2, so a width of 100 shows 120 px.
    const QFontMetricsF metrics(font());
    return std::max(metrics.horizontalAdvance(u'0') / DesignHalfWidth,
                    metrics.horizontalAdvance(QChar(0x4E2D)) / (2 * DesignHalfWidth));
}

int DbGrid::shownWidth(const DbGridColumn &column) const
{
    // A given width is in design pixels and is scaled here; 0 falls back to defaultWidth, which
    // scales only its character-based part.
    return column.width() > 0 ? qRound(column.width() * widthScale()) : defaultWidth(column);
}

void DbGrid::applyLayout()
{
    // Sums come first because defaultWidth may widen a column to fit its footer text.
    m_footer->recompute();
    // While set, onSectionResized does not store these sizes as widths the user chose.
    m_applyingLayout = true;
    QHeaderView *titles = horizontalHeader();
    for (int i = 0; i < m_columns.size(); ++i) {
        const DbGridColumn &c = *m_columns[i];
        // Section i is the logical index, matching model column i in whatever order the user has
        // dragged the sections.
        titles->resizeSection(i, shownWidth(c));
        setColumnHidden(i, !c.isVisible());
    }
    m_applyingLayout = false;
    fillWidth();
    applySortIndicator();
    // Footer visibility decides the bottom margin, so the geometry is worked out again here.
    updateGeometries();
}

void DbGrid::fillWidth()
{
    // The last column takes what the others leave, rather than an empty strip; its own width
    // stays as given, so a wider grid or a narrower one lays out again from it.
    QHeaderView *titles = horizontalHeader();
    int last = -1;
    int used = 0;
    // Walking visual positions makes the rightmost drawn column the one that fills, even after
    // sections have been moved.
    for (int visual = 0; visual < titles->count(); ++visual) {
        const int section = titles->logicalIndex(visual);
        if (section < 0 || section >= m_columns.size() || titles->isSectionHidden(section))
            continue;
        last = section;
        used += titles->sectionSize(section);
    }
    if (last < 0)
        return;
    // Viewport 800, other visible sections 500, own width 200: drawn 300 wide; with a viewport of
    // 600 it returns to its own 200 rather than 100.
    const int own = shownWidth(*m_columns[last]);
    const int others = used - titles->sectionSize(last);
    const int wanted = std::max(own, viewport()->width() - others);
    // An equal size needs no resize and no sectionResized round.
    if (wanted == titles->sectionSize(last))
        return;
    // Flagged, so the stretched size is never stored as the column's width.
    m_applyingLayout = true;
    titles->resizeSection(last, wanted);
    m_applyingLayout = false;
}

void DbGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    // The viewport width changed, so the last column is stretched or shrunk again.
    fillWidth();
}

void DbGrid::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    // Row height follows the new font at once; the column layout waits for the queued call.
    if (event->type() == QEvent::FontChange) {
        verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
        // After the title bar has taken the new font too: it resets its sections then.
        QMetaObject::invokeMethod(
                this, [this] { runGuarded([this] { applyLayout(); }); }, Qt::QueuedConnection);
    }
}

void DbGrid::applySortIndicator()
{
    QHeaderView *titles = horizontalHeader();
    // Only the first column with a marker gets the header's indicator; markers on later columns
    // are not drawn.
    for (int i = 0; i < m_columns.size(); ++i) {
        const auto marker = m_columns[i]->sortMarker();
        if (marker == DbGridColumn::SortMarker::None)
            continue;
        titles->setSortIndicatorShown(true);
        titles->setSortIndicator(i, marker == DbGridColumn::SortMarker::Ascending
                                            ? Qt::AscendingOrder
                                            : Qt::DescendingOrder);
        return;
    }
    titles->setSortIndicatorShown(false);
    // Hidden, on section -1, so no title shows an arrow.
    titles->setSortIndicator(-1, Qt::AscendingOrder);
}

void DbGrid::onSectionResized(int section, int, int newSize)
{
    // Only user drags reach the column, converted back to design pixels: 120 px at scale 1.2
    // stores 100. takeWidth emits nothing, so no new layout follows.
    if (!m_applyingLayout && section < m_columns.size())
        m_columns[section]->takeWidth(qRound(newSize / widthScale()));
    // Footer cells follow the section sizes, so they are repainted on every resize.
    m_footer->update();
}

void DbGrid::onTitleClicked(int section)
{
    // A section with no column gives null here, since the list's value lookup returns a null
    // pointer out of range.
    DbGridColumn *c = column(section);
    // The header flips its own indicator on a click; the columns' markers decide.
    applySortIndicator();
    if (!c)
        return;
    // Listeners hear of every click on a column, whether or not the grid sorts.
    emit titleClicked(c);
    if (!m_sortOnTitleClick)
        return;
    try {
        // AbortOperation ends the sort silently; any other Error is shown in a box and the grid
        // stays as it was.
        ToggleGridSort(c);
    } catch (const AbortOperation &) {
    } catch (const Error &e) {
        showError(e);
    }
}

bool DbGrid::footerVisible() const
{
    // isHidden answers by the footer's own flag, even before the grid itself is shown.
    return !m_footer->isHidden();
}

void DbGrid::setFooterVisible(bool visible)
{
    m_footer->setVisible(visible);
    // Footer sums, default widths and the bottom margin all depend on visibility, so the layout
    // runs again.
    applyLayout();
}

void DbGrid::updateGeometries()
{
    QTableView::updateGeometries();
    // QTableView sets the margins for its headers; the footer takes a strip at the bottom.
    const int footerHeight = footerVisible() ? m_footer->sizeHint().height() : 0;
    // The margin is set only when the bottom differs, so repeated geometry updates leave it alone.
    QMargins margins = viewportMargins();
    if (margins.bottom() != footerHeight) {
        margins.setBottom(footerHeight);
        setViewportMargins(margins);
    }
    const QRect vp = viewport()->geometry();
    // The footer sits directly under the viewport with its left edge and width, inside the bottom
    // margin reserved for it.
    m_footer->setGeometry(vp.left(), vp.bottom() + 1, vp.width(), footerHeight);
}

void DbGrid::syncToDataSet()
{
    // Rows received since the last check are added first, so the current row can fall inside the
    // model's range.
    m_model->syncRowCount();
    const int row = m_model->currentRow();
    // Marks this selection as coming from the dataset, so currentChanged does not move the record
    // back.
    m_syncing = true;
    if (row < 0 || row >= m_model->rowCount()) {
        selectionModel()->clearSelection();
    } else {
        // The target column is the one at the viewport's left edge, so scrollTo moves vertically
        // without jumping sideways; 0 when no section is there.
        const QModelIndex target
                = m_model->index(row, horizontalHeader()->logicalIndexAt(0) < 0
                                              ? 0
                                              : horizontalHeader()->logicalIndexAt(0));
        selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect
                                                          | QItemSelectionModel::Rows);
        scrollTo(target);
    }
    m_syncing = false;
}

void DbGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // Ignores selections made by syncToDataSet and moves to another cell of the same row.
    if (m_syncing || !current.isValid() || current.row() == previous.row())
        return;
    ClientDataSet *ds = m_source && m_source->isActive() ? m_source->dataSet() : nullptr;
    // recNo counts from 1, model rows from 0: row 4 is record 5.
    if (!ds || ds->recNo() == current.row() + 1)
        return;
    try {
        // Moving the record may post a pending edit, which can fail or be aborted.
        ds->setRecNo(current.row() + 1);
    } catch (const AbortOperation &) {
    } catch (const Error &e) {
        // The error is shown first; the check below then puts the selection back.
        showError(e);
    }
    // A refused move (a post that failed) puts the selection back on the dataset's row.
    if (ds->recNo() != current.row() + 1)
        QMetaObject::invokeMethod(
                this, [this] { runGuarded([this] { syncToDataSet(); }); }, Qt::QueuedConnection);
}

} // namespace ko::client
