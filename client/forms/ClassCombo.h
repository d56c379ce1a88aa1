#pragma once

namespace ko::sql {
class SqlDataSet;
}

namespace ko::client {

class DbComboBox;

/// Fills a classification combo box (named after its code, "KHLY", "DW" …) with the entries of
/// its classification through `dataSet`, when it holds fewer than two entries, and every time
/// for the unit list. The typed text and the field stay as they are, and a box whose name is no
/// code is left alone. True when the list was replaced; a failed query throws and leaves the
/// list unchanged.
bool FillClassCombo(DbComboBox &combo, sql::SqlDataSet &dataSet);

} // namespace ko::client
