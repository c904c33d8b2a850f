#pragma once

class ColumnTable;
namespace odbc {
class Statement;
}

// Reads every row of the statement's current result into typed columns (added to `table`,
// which starts empty). Throws DbError.
void loadResult(odbc::Statement& st, ColumnTable& table);
