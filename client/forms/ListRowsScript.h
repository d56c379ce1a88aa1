#pragma once

#include <string>
#include <vector>

namespace ko::client {

class ClientDataSet;

/// The statements that recreate the rows a list holds, in the list's order, as the table
/// script writes them: "delete from <table>", then one insert per row over the columns of the
/// table (not those computed on the client or joined from other tables). Reads every row
/// without moving the current one. Nothing for a closed or empty dataset.
std::vector<std::string> ListRowsScript(ClientDataSet &dataSet, const std::string &table);

} // namespace ko::client
