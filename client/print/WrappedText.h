#pragma once

#include <QFont>
#include <QString>
#include <QTextLayout>

class QPainter;
class QPaintDevice;
class QRectF;

namespace ko::client {

/// A cell text broken into lines of a given width (at word boundaries where it can, anywhere
/// where a word is wider than the line) in the metrics of the device it is painted on.
class TWrappedText
{
public:
    TWrappedText(const QString &text, const QFont &font, qreal width, Qt::Alignment alignment,
                 QPaintDevice *device);
    TWrappedText(const TWrappedText &) = delete;
    TWrappedText &operator=(const TWrappedText &) = delete;

    qreal height() const { return m_height; }
    /// Paints the lines that fit in `rect` from its top; when text is left over, the last line
    /// painted ends in an ellipsis. The first line is painted in any case.
    void paint(QPainter &painter, const QRectF &rect) const;

    /// The text as a layout takes it: line breaks as line separators, no carriage returns.
    static QString Normalized(const QString &text);

private:
    void paintElided(QPainter &painter, const QTextLine &line, const QRectF &rect) const;

    QTextLayout m_layout;
    QFont m_font;
    qreal m_width;
    Qt::Alignment m_alignment;
    qreal m_height = 0;
};

} // namespace ko::client
