#pragma once

#include "shared/sql/SqlDataSet.h"

#include <string>
#include <string_view>
#include <vector>

namespace ko::sql {

/// The classification (a Pub_Project node's TypeName) behind a combo box code such as "KHLY";
/// codes are compared exactly, an unknown code gives the empty caption.
std::string classCaptionForCode(std::string_view code);

/// Whether a classification combo box is (re)filled when it drops down: when it holds fewer
/// than two items, and always for the unit list, whose entries change while a window is open.
bool classComboNeedsFill(std::string_view code, int itemCount);

/// Appends the entries of the classification `caption` (the TypeNames of its children) in the
/// order the database returns them; the list is not cleared. Database errors are thrown.
void FillSubItems(std::vector<std::string> &list, const std::string &caption, SqlDataSet &dataSet);

} // namespace ko::sql
