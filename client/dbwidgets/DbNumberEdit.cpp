#include "client/dbwidgets/DbNumberEdit.h"

#include "client/data/Field.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace ko::client {

namespace {

const char *const DecimalPattern = "-?[0-9]*\\.?[0-9]*";
const char *const WholePattern = "-?[0-9]*";

bool holdsWholeNumbers(const Field *field)
{
    if (!field)
        return false;
    const FieldType t = field->dataType();
    return t == FieldType::Integer || t == FieldType::SmallInt || t == FieldType::AutoNumber;
}

} // namespace

DbNumberEdit::DbNumberEdit(QWidget *parent)
    : DbEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Display texts with separators are set by the program, never typed: the validator only
    // judges what the user types.
    setValidator(new QRegularExpressionValidator(QRegularExpression(DecimalPattern), this));
}

void DbNumberEdit::fitToField(const Field *field)
{
    DbEdit::fitToField(field);
    // A point typed into a whole-number field would be cut off silently when stored.
    const bool whole = holdsWholeNumbers(field);
    if (whole == m_wholeNumbers)
        return;
    m_wholeNumbers = whole;
    delete validator();
    setValidator(new QRegularExpressionValidator(
            QRegularExpression(whole ? WholePattern : DecimalPattern), this));
}

void DbNumberEdit::writeText(const QString &typed)
{
    // A sign or a point on its own starts a number: no value yet, and no error for it.
    if (typed == "-" || typed == "." || typed == "-.") {
        dataLink().write([](Field &f) { f.clear(); });
        return;
    }
    DbEdit::writeText(typed);
}

Value DbNumberEdit::controlValue() const
{
    QString digits = text();
    digits.remove(QLatin1Char(','));
    bool ok = false;
    const double v = digits.toDouble(&ok);
    return ok ? Value(v) : Value();
}

} // namespace ko::client
