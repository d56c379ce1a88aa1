#pragma once

#include "client/import/SerialDateTime.h"

#include <QList>
#include <QString>
#include <QStringView>

namespace ko::client {

class XlsxArchive;

/// The number formats of a workbook's cell styles, as far as they tell a date from a number:
/// spreadsheets store a date typed into a cell as a day count with a date format on its style.
class XlsxStyles
{
public:
    /// A workbook without the part has no date styles; throws ko::Error when the part is damaged.
    static XlsxStyles Read(const XlsxArchive &archive, const QString &part);
    /// What a format code shows: date and time tokens outside quoted text and [..] sections.
    static NumberShape ShapeOfCode(QStringView code);
    /// What the formats a workbook may use without writing their code show.
    static NumberShape ShapeOfBuiltIn(int id);

    /// The shape of the style a cell names by its index; Number for a style the part lacks.
    NumberShape shapeOf(int styleIndex) const;

private:
    QList<NumberShape> m_cellShapes;
};

} // namespace ko::client
