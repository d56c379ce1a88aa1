#include "client/forms/ClassCombo.h"

#include "client/dbwidgets/DbComboBox.h"
#include "shared/sql/Classifications.h"

#include <QStringList>

#include <string>
#include <vector>

namespace ko::client {

bool FillClassCombo(DbComboBox &combo, sql::SqlDataSet &dataSet)
{
    const std::string code = combo.objectName().toStdString();
    const std::string caption = sql::classCaptionForCode(code);
    if (caption.empty() || !sql::classComboNeedsFill(code, combo.count()))
        return false;
    // Read everything before touching the list, so that a failed query keeps the old one.
    std::vector<std::string> entries;
    sql::FillSubItems(entries, caption, dataSet);
    QStringList items;
    items.reserve(qsizetype(entries.size()));
    for (const std::string &entry : entries)
        items << QString::fromStdString(entry);
    combo.replaceItems(items);
    return true;
}

} // namespace ko::client
