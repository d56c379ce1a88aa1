/*
 * Gives every cursor a cell-by-cell reading built on its own fetch, so an engine's cursor only has
 * to implement fetch. Each cell goes to the sink under the first kind that matches, in the order
 * null, bool, integer, double, date-time, bytes, then text.
 */
#include "db/DbCursor.h"

namespace ko::db {

bool DbCursor::fetchInto(int count, CellSink &sink)
{
    std::vector<Row> rows;
    bool more = !atEnd();
    // `taken` counts single-row fetches. With count 3 the loop ends after three rows, or sooner
    // when fetch reports that none remain.
    for (int taken = 0; more && (count <= 0 || taken < count); ++taken) {
        rows.clear();
        more = fetch(1, rows);
        for (const Row &row : rows) {
            for (const Value &v : row) {
                if (v.isNull())
                    sink.null();
                else if (v.isBool())
                    sink.boolean(v.toBool());
                else if (v.isInt())
                    sink.integer(v.toInt());
                else if (v.isDouble())
                    sink.real(v.toDouble());
                else if (v.isDateTime())
                    sink.dateTime(v.dateTime().text);
                else if (v.isBytes())
                    sink.blob(v.bytes().data);
                else
                    sink.text(v.toText());
            }
            if (!sink.rowDone())
                return more;
        }
    }
    return more;
}

} // namespace ko::db
