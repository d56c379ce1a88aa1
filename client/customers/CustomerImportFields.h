#pragma once

#include "shared/Value.h"

#include <QList>
#include <QString>

namespace ko::client {

/// The customer fields a file's columns can be mapped onto: every captioned column of the
/// customer table the customer window writes, the region by its name in place of its number.
/// The captions are those the grid and its export show, so an exported list maps itself.
class CustomerImportFields
{
public:
    /// The name of the field that stands for the region; its text is a region's name.
    static constexpr const char *RegionField = "aDQMC";

    struct Field
    {
        QString name; ///< the customer column, or RegionField
        QString caption;
        FieldType type = FieldType::Text;
        int width = 0; ///< characters, for text fields
    };

    static const QList<Field> &All();
    /// The position of the field named `name` (without regard to case); -1 when none is.
    static int IndexOf(const QString &name);
    /// The field a column titled `title` maps onto by itself: the one whose caption (or column
    /// name) equals the title, blanks around it and letter case aside; -1 when none does.
    static int Match(const QString &title);
};

} // namespace ko::client
