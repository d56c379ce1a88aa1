#pragma once

#include <QObject>
#include <QString>

namespace ko::client {

class DbGrid;
class Field;

/// One column of a DbGrid: the field it shows, its title, width, visibility and read-only flag,
/// the sort marker on its title and what its footer cell shows.
class DbGridColumn : public QObject
{
    Q_OBJECT
public:
    enum class SortMarker { None, Ascending, Descending };
    enum class Footer { None, Sum, Text };

    DbGridColumn(DbGrid &grid, const QString &fieldName);

    DbGrid &grid() const { return m_grid; }
    /// Position among the grid's columns; -1 once removed.
    int index() const;
    /// The field of the grid's dataset; null when there is none.
    Field *field() const;

    const QString &fieldName() const { return m_fieldName; }
    void setFieldName(const QString &name);
    /// The title set, else the field's display label, else the field name.
    QString title() const;
    void setTitle(const QString &title);
    /// Pixels; 0 lets the grid choose from the field and the title.
    int width() const { return m_width; }
    void setWidth(int width);
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);
    /// Kept for the windows that ask; the grid never edits in place.
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    SortMarker sortMarker() const { return m_sortMarker; }
    void setSortMarker(SortMarker marker);

    Footer footer() const { return m_footer; }
    const QString &footerText() const { return m_footerText; }
    /// The footer cell shows the sum of the column's field in the field's display format.
    void setFooterSum();
    /// The footer cell shows a fixed text.
    void setFooterText(const QString &text);
    void clearFooter();

signals:
    /// Something the grid shows of this column changed.
    void changed();

private:
    friend class DbGrid;
    /// The grid records a width the user dragged without echoing it back.
    void takeWidth(int width) { m_width = width; }

    DbGrid &m_grid;
    QString m_fieldName;
    QString m_title;
    int m_width = 0;
    mutable QString m_lastLabel; // the field's label when last known
    bool m_visible = true;
    bool m_readOnly = false;
    SortMarker m_sortMarker = SortMarker::None;
    Footer m_footer = Footer::None;
    QString m_footerText;
};

} // namespace ko::client
