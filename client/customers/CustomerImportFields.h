#pragma once

#include "shared/Value.h"

#include <QList>
#include <QString>

namespace ko::client {

/// The fields a file's columns can be mapped onto: every captioned column of the customer table
/// the customer window writes (the region and the discount level by their names in place of
/// their numbers), then the fields of a contact of the customer, labelled apart from the
/// customer's own 联系人/电话/传真 so that an exported customer list maps onto customers only.
/// The customer captions are those the grid and its export show, so an exported list maps
/// itself.
class CustomerImportFields
{
public:
    /// The name of the field that stands for the region; its text is a region's name.
    static constexpr const char *RegionField = "aDQMC";
    /// The name of the field that stands for the discount level; its text is a level's name.
    static constexpr const char *LevelField = "aLevelName";
    /// What the contact fields' labels start with.
    static constexpr const char *ContactPrefix = "联系人:";

    /// Where a field's value is stored.
    enum class Target { Customer, Contact };

    struct Field
    {
        QString name; ///< the customer or contact column, RegionField or LevelField
        QString caption;
        FieldType type = FieldType::Text;
        int width = 0; ///< characters, for text fields
        Target target = Target::Customer;
    };

    static const QList<Field> &All();
    /// The position of the field named `name` (without regard to case); -1 when none is.
    static int IndexOf(const QString &name);
    /// The field a column titled `title` maps onto by itself, blanks around it aside: the
    /// customer field whose caption (letter case aside) or column name equals the title, or the
    /// contact field whose label equals it exactly; -1 when none does.
    static int Match(const QString &title);
};

} // namespace ko::client
