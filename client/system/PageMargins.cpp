/*
 * Converts the six page margins between their stored comma-joined text and a list of texts, and
 * supplies the validator for the margin fields. ToStored always writes six parts.
 */
#include "client/system/PageMargins.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace ko::client {

QStringList PageMargins::Defaults()
{
    // In order: top, bottom, left, right, header, footer.
    return {"1.5", "1.5", "1", "1", "0.5", "0.5"};
}

QStringList PageMargins::FromStored(const QString &stored)
{
    const QStringList parts = stored.split(',');
    // Any text with fewer than six parts gets the defaults, an empty text included (it splits into
    // one part). For example, "1,2,3" gives the defaults.
    if (parts.size() < Count)
        return Defaults();
    // Parts beyond the sixth are dropped.
    return parts.mid(0, Count);
}

QString PageMargins::ToStored(const QStringList &margins)
{
    QStringList parts;
    for (int i = 0; i < Count; ++i) {
        // A list shorter than six is filled out with zeros. For example, {"2", "", "."} is stored
        // as 2,0,0,0,0,0.
        const QString text = i < margins.size() ? margins[i].trimmed() : QString();
        // A lone point is what is left of a number whose digits were deleted.
        parts << (text.isEmpty() || text == "." ? QStringLiteral("0") : text);
    }
    return parts.join(',');
}

QValidator *PageMargins::NumberValidator(QObject *parent)
{
    // Up to three digits, optionally followed by a point and up to three decimals, such as
    // 123.456. The validator matches the whole text, so an empty text and a lone "." also pass,
    // which is why ToStored maps both to 0.
    static const QRegularExpression number(QStringLiteral("[0-9]{0,3}(\\.[0-9]{0,3})?"));
    return new QRegularExpressionValidator(number, parent);
}

} // namespace ko::client
