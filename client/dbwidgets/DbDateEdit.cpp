/*
 * Binds a QDateEdit to a date field, with the minimum date standing for Null. loadField parses the
 * first ten characters of the field's date-time and shows the result, or the Null date when they
 * do not parse. dateChanged then writes back unless m_loading shows the change came from loading.
 * Writing the Null date clears the field, and any other date keeps the field's time part.
 */
#include "client/dbwidgets/DbDateEdit.h"

#include "client/data/Field.h"
#include "client/widgets/SlotGuard.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace ko::client {

namespace {

const QString DateFormat = QStringLiteral("yyyy-MM-dd");

} // namespace

DbDateEdit::DbDateEdit(QWidget *parent)
    : QDateEdit(parent)
    , m_link(this)
{
    setDisplayFormat(DateFormat);
    setCalendarPopup(true);
    // QDateEdit shows its special value text whenever the date equals the minimum, so this makes
    // nullDate() display as blank.
    setMinimumDate(nullDate());
    // A blank, not an empty text: Qt shows no special text when it is empty.
    setSpecialValueText(QStringLiteral(" "));
    connect(&m_link, &FieldDataLink::refresh, this, guarded(this, &DbDateEdit::loadField));
    connect(this, &QDateEdit::dateChanged, this, guarded(this, &DbDateEdit::writeDate));
    loadField();
}

QDate DbDateEdit::nullDate()
{
    return QDate(1752, 9, 14);
}

Value DbDateEdit::controlValue() const
{
    if (isNullDate())
        return Value();
    return Value(DateTime{date().toString(DateFormat).toStdString() + " 00:00:00"});
}

void DbDateEdit::loadField()
{
    setReadOnly(!canModify());
    const Field *f = field();
    const std::string stored = f ? f->asDateTime() : std::string();
    const QDate d = QDate::fromString(QString::fromStdString(stored.substr(0, 10)), DateFormat);
    showDate(d.isValid() ? d : nullDate());
}

void DbDateEdit::showDate(const QDate &d)
{
    if (d == date())
        return;
    m_loading = true;
    setDate(d);
    m_loading = false;
}

void DbDateEdit::writeDate(const QDate &d)
{
    if (m_loading)
        return;
    m_link.write([&](Field &f) {
        if (d == nullDate()) {
            f.clear();
            return;
        }
        const std::string old = f.asDateTime();
        // The characters after the date part, the time with its leading space, are kept; a value
        // without them gets midnight.
        const std::string time = old.size() > 10 ? old.substr(10) : std::string(" 00:00:00");
        f.setAsDateTime(d.toString(DateFormat).toStdString() + time);
    });
}

void DbDateEdit::clearDate()
{
    // setDate raises dateChanged, and writeDate turns the Null date into a cleared field.
    if (canModify())
        setDate(nullDate());
}

void DbDateEdit::keyPressEvent(QKeyEvent *event)
{
    const bool erase = event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace;
    const bool wholeText = lineEdit()->selectedText() == lineEdit()->text();
    if (erase && wholeText && canModify()) {
        runGuarded([this] { clearDate(); });
        event->accept();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

bool DbDateEdit::focusNextPrevChild(bool next)
{
    // An empty date has no sections to walk through: Tab would stay in the box for good.
    if (isNullDate())
        return QWidget::focusNextPrevChild(next);
    return QDateEdit::focusNextPrevChild(next);
}

} // namespace ko::client
