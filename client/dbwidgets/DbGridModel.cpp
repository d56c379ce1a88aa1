#include "client/dbwidgets/DbGridModel.h"

#include "client/data/AbortOperation.h"
#include "client/data/ClientDataSet.h"
#include "client/dbwidgets/DataSource.h"
#include "client/dbwidgets/DbGridColumn.h"
#include "client/widgets/ErrorBox.h"
#include "client/widgets/MessageBox.h"
#include "client/widgets/SlotGuard.h"

namespace ko::client {

namespace {

constexpr int BlockRows = 64;       // rows read in one pass of the cursor
constexpr int MaxCachedRows = 4096; // a few screens; older texts are read again

} // namespace

DbGridModel::DbGridModel(QObject *parent)
    : QAbstractTableModel(parent)
{}

void DbGridModel::setDataSource(DataSource *source)
{
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &DataSource::dataSetReplaced, this, guarded(this, &DbGridModel::reload));
        connect(source, &DataSource::activeChanged, this, guarded(this, &DbGridModel::reload));
        connect(source, &DataSource::dataSetChanged, this,
                guarded(this, &DbGridModel::onDataSetChanged));
        connect(source, &DataSource::recordChanged, this,
                guarded(this, &DbGridModel::onRecordChanged));
        connect(source, &DataSource::stateChanged, this,
                guarded(this, &DbGridModel::onStateChanged));
        connect(source, &DataSource::scrolled, this, guarded(this, &DbGridModel::syncRowCount));
        connect(source, &QObject::destroyed, this, guarded(this, &DbGridModel::reload));
    }
    reload();
}

void DbGridModel::setColumns(const QList<DbGridColumn *> &columns)
{
    beginResetModel();
    m_columns.clear();
    for (DbGridColumn *c : columns)
        m_columns.append(c);
    resolveFields();
    m_cache.clear();
    endResetModel();
}

ClientDataSet *DbGridModel::dataSet() const
{
    return m_source && m_source->isActive() ? m_source->dataSet() : nullptr;
}

int DbGridModel::availableRows() const
{
    ClientDataSet *ds = dataSet();
    if (!ds)
        return 0;
    // The visible rows received so far, a row being inserted among them: asking for more
    // happens only when the grid scrolls to the end.
    return ds->active() ? ds->loadedVisibleCount() : 0;
}

void DbGridModel::resolveFields()
{
    m_fields.clear();
    for (const auto &c : m_columns)
        m_fields.push_back(c ? c->field() : nullptr);
}

void DbGridModel::reload()
{
    m_fetchFailed = false;
    beginResetModel();
    resolveFields();
    m_cache.clear();
    m_rows = availableRows();
    endResetModel();
}

void DbGridModel::onDataSetChanged()
{
    // Our own fetch announces its rows as inserted, which keeps the view where it is.
    if (!m_fetching)
        reload();
}

void DbGridModel::onRecordChanged()
{
    const int row = currentRow();
    if (row < 0 || row >= m_rows)
        return;
    m_cache.erase(row);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void DbGridModel::onStateChanged()
{
    // Inserting adds a row and cancelling removes it; otherwise only texts may differ.
    if (availableRows() != m_rows) {
        reload();
        return;
    }
    // Rows read before stay valid; while editing they cannot be read again (moving would post).
    m_cache.erase(currentRow());
    if (m_rows > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, columnCount() - 1));
}

void DbGridModel::syncRowCount()
{
    const int rows = availableRows();
    if (rows > m_rows) {
        beginInsertRows({}, m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    } else if (rows < m_rows) {
        reload();
    }
}

int DbGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DbGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

int DbGridModel::currentRow() const
{
    const ClientDataSet *ds = dataSet();
    return ds && !ds->isEmpty() ? ds->recNo() - 1 : -1;
}

QStringList DbGridModel::currentRowTexts() const
{
    QStringList texts;
    for (const Field *f : m_fields) {
        try {
            texts.append(f ? QString::fromStdString(f->displayText()) : QString());
        } catch (const Error &) {
            texts.append(QString()); // a text handler that fails shows an empty cell
        }
    }
    return texts;
}

void DbGridModel::readBlock(int row) const
{
    ClientDataSet *ds = dataSet();
    if (!ds || !ds->active())
        return;
    if (m_cache.size() > MaxCachedRows)
        m_cache.clear();
    const int first = row - row % BlockRows;
    const int last = std::min(first + BlockRows, m_rows);
    // Rows are read where they lie: the cursor, the edit state and the window's handlers stay
    // as they are while the grid paints.
    for (int r = first; r < last; ++r) {
        if (m_cache.count(r))
            continue;
        ClientDataSet::Peek peek(*ds, r + 1);
        if (!peek.valid())
            break;
        m_cache[r] = currentRowTexts();
    }
}

const QStringList *DbGridModel::rowTexts(int row) const
{
    // The current row may be in an edit buffer: always read it directly.
    if (row == currentRow()) {
        m_current = currentRowTexts();
        return &m_current;
    }
    auto it = m_cache.find(row);
    if (it == m_cache.end()) {
        readBlock(row);
        it = m_cache.find(row);
    }
    return it == m_cache.end() ? nullptr : &it->second;
}

QVariant DbGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || index.column() >= int(m_fields.size()))
        return {};
    const Field *f = m_fields[std::size_t(index.column())];
    const bool yesNo = f && f->dataType() == FieldType::Boolean;
    if (role == Qt::TextAlignmentRole) {
        const bool number = f && f->isNumeric();
        return int(Qt::AlignVCenter
                   | (yesNo    ? Qt::AlignHCenter
                      : number ? Qt::AlignRight
                               : Qt::AlignLeft));
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole
        && !(yesNo && role == Qt::CheckStateRole))
        return {};
    // Called while the view paints: a row that cannot be read shows empty, without a message
    // box that would paint over the painting.
    QString shown;
    try {
        const QStringList *texts = rowTexts(index.row());
        shown = texts ? texts->value(index.column()) : QString();
    } catch (...) {
        return role == Qt::CheckStateRole ? QVariant() : QVariant(QString());
    }
    // A yes/no value without a display rule of its own shows as a tick box, not an English word.
    const bool plainYesNo = yesNo && (shown == "True" || shown == "False");
    if (role == Qt::CheckStateRole)
        return plainYesNo ? QVariant(shown == "True" ? Qt::Checked : Qt::Unchecked) : QVariant();
    return plainYesNo ? QString() : shown;
}

QVariant DbGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= int(m_columns.size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    const DbGridColumn *c = m_columns[section];
    if (role == Qt::DisplayRole)
        return c ? c->title() : QString();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter | Qt::TextWordWrap);
    return {};
}

Qt::ItemFlags DbGridModel::flags(const QModelIndex &index) const
{
    // Rows are chosen, never edited in place.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

bool DbGridModel::canFetchMore(const QModelIndex &parent) const
{
    const ClientDataSet *ds = dataSet();
    return !parent.isValid() && ds && !ds->allFetched() && !m_fetchFailed;
}

void DbGridModel::fetchMore(const QModelIndex &parent)
{
    ClientDataSet *ds = dataSet();
    if (parent.isValid() || !ds)
        return;
    m_fetching = true;
    try {
        ds->fetchNextPacket();
    } catch (const AbortOperation &) {
        m_fetchFailed = true;
    } catch (const std::exception &e) {
        // The rows received stay; the list says once that it is not complete, rather than
        // asking again at every scroll (opening it again reads on). The message waits until
        // the view has finished the layout it is in.
        m_fetchFailed = true;
        const QString text
                = QStringLiteral("列表的其余数据未能读取，所显示的并非全部记录。\n") + errorText(e);
        QMetaObject::invokeMethod(
                this, [text] { ShowMessageBox(text, QStringLiteral("错误"), MessageIcon::Error); },
                Qt::QueuedConnection);
    }
    m_fetching = false;
    syncRowCount();
}

} // namespace ko::client
