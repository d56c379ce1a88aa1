#include "client/dbwidgets/DbNumberEdit.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace ko::client {

DbNumberEdit::DbNumberEdit(QWidget *parent)
    : DbEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Display texts with separators are set by the program, never typed: the validator only
    // judges what the user types.
    setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("-?[0-9]*\\.?[0-9]*")), this));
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
