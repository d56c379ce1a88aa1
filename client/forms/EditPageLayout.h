#pragma once

#include <QString>

#include <utility>

class QGridLayout;
class QLabel;
class QWidget;

namespace ko::client {

class DataSource;

/// The grid an edit window lays a page's captions and controls out on.
QGridLayout *editPageGrid(QWidget &page);

/// A caption and its control side by side from `column`; `shown` is what the grid holds when the
/// control comes with a button beside it.
QLabel *addCaptionedRow(QGridLayout &grid, const char *text, QWidget *control, int row, int column,
                        int span = 1, QWidget *shown = nullptr);

/// Where a page placed by coordinates puts its captions and their controls.
struct CaptionedColumns
{
    int labelLeft;
    int labelWidth;
    int boxLeft;
    int boxWidth;
};

/// Puts a caption at `top` and `control` beside it on `page`; the caption is the control's buddy.
QLabel *placeCaptioned(QWidget &page, const CaptionedColumns &columns, QWidget *control,
                       const char *caption, int top);

/// Names a data-aware control and binds it to a field of `source`.
template<typename Control>
Control *boundControl(Control *control, const char *name, DataSource &source, const char *field)
{
    control->setObjectName(name);
    control->bind(&source, field);
    return control;
}

/// A named, bound control with its caption placed at `top` on `page`.
template<typename Control>
std::pair<QLabel *, Control *> placeBoundControl(QWidget &page, const CaptionedColumns &columns,
                                                 Control *control, const char *name,
                                                 const char *caption, DataSource &source,
                                                 const char *field, int top)
{
    boundControl(control, name, source, field);
    return {placeCaptioned(page, columns, control, caption, top), control};
}

} // namespace ko::client
