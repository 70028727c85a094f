#pragma once
// The database's tables, their migrations and the seed rows, brought up to date by every open.
#include "app/store/sqlite.h"

namespace veydrin::store {

// Puts the file into write-ahead-log mode.
void enable_wal(sql::Connection& connection);

// Creates missing tables and adds missing columns. Skipped when the file already carries this
// version of the schema.
void prepare_schema(sql::Connection& connection);

// The built-in policies (only into an empty policy table) and the scan rule catalogue (only
// its missing rows), as one short transaction and only when something is missing.
void seed(sql::Connection& connection);

}  // namespace veydrin::store
