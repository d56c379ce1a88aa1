/*
 * Runs one SQL text on a dataset, either opened as a query or executed as a statement, and reports
 * only whether it worked.
 */
#include "shared/sql/RunSql.h"

#include <exception>

namespace ko::sql {

bool RunSql(SqlDataSet &dataSet, const std::string &text, bool open)
{
    try {
        dataSet.close();
        dataSet.setCommandText(text);
        if (open)
            dataSet.open();
        else
            dataSet.execute();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace ko::sql
