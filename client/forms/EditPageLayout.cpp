/*
 * Small helpers that lay out edit pages, either on a grid with fixed margins and spacing or at
 * absolute coordinates in caption and box columns. Every caption is made the buddy of its control,
 * so the caption's mnemonic focuses that control.
 */
#include "client/forms/EditPageLayout.h"

#include <QGridLayout>
#include <QLabel>

namespace ko::client {

QGridLayout *editPageGrid(QWidget &page)
{
    auto *grid = new QGridLayout(&page);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    return grid;
}

QLabel *addCaptionedRow(QGridLayout &grid, const char *text, QWidget *control, int row, int column,
                        int span, QWidget *shown)
{
    auto *label = new QLabel(QString::fromUtf8(text));
    label->setBuddy(control);
    grid.addWidget(label, row, column);
    // The buddy stays the control itself even when `shown`, a wrapper that also holds a button, is
    // what goes into the grid.
    grid.addWidget(shown ? shown : control, row, column + 1, 1, span);
    return label;
}

QLabel *placeCaptioned(QWidget &page, const CaptionedColumns &columns, QWidget *control,
                       const char *caption, int top)
{
    auto *label = new QLabel(QString::fromUtf8(caption), &page);
    // The 18-pixel caption sits 3 pixels lower than the 22-pixel control, so their text lines up.
    label->setGeometry(columns.labelLeft, top + 3, columns.labelWidth, 18);
    control->setParent(&page);
    control->setGeometry(columns.boxLeft, top, columns.boxWidth, 22);
    label->setBuddy(control);
    return label;
}

} // namespace ko::client
