#pragma once

#include <QString>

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

/// Names a data-aware control and binds it to a field of `source`.
template<typename Control>
Control *boundControl(Control *control, const char *name, DataSource &source, const char *field)
{
    control->setObjectName(name);
    control->bind(&source, field);
    return control;
}

} // namespace ko::client
