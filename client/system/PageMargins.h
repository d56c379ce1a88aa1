#pragma once

#include <QString>
#include <QStringList>

class QValidator;
class QObject;

namespace ko::client {

/// The six page margins of printed lists, kept in one text as typed, joined by ",": top,
/// bottom, left, right, header, footer.
class PageMargins
{
public:
    static constexpr int Count = 6;

    /// The margins a company starts with.
    static QStringList Defaults();
    /// The stored text split into the six margins; the defaults when it holds fewer than six.
    static QStringList FromStored(const QString &stored);
    /// The six margins joined for storing; an empty margin (or a lone point) is stored as 0, so
    /// that the text always holds six numbers.
    static QString ToStored(const QStringList &margins);
    /// Accepts a number with an optional decimal point: nothing else, so that a typed "," can
    /// never split one margin into two.
    static QValidator *NumberValidator(QObject *parent);
};

} // namespace ko::client
