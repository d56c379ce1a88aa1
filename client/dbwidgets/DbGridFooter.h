#pragma once

#include <QColor>
#include <QStringList>
#include <QWidget>

namespace ko::client {

class DbGrid;

/// The footer row under a DbGrid's rows: per column a sum of its field or a fixed text, drawn in
/// line with the title sections (also while columns are resized, moved or scrolled).
class DbGridFooter : public QWidget
{
    Q_OBJECT
public:
    explicit DbGridFooter(DbGrid &grid);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    /// The text of column `column`'s footer cell as last computed.
    QString text(int column) const { return m_texts.value(column); }
    QSize sizeHint() const override;

public slots:
    /// Computes the sums again from the dataset.
    void recompute();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString columnText(int column) const;

    DbGrid &m_grid;
    QColor m_color;
    QStringList m_texts;
};

} // namespace ko::client
