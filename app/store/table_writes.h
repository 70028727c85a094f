#pragma once
// Counts the committed writes to each table made through this process's connections, so that
// whatever is built from a few tables can be kept until one of them changes: read the generation
// of those tables before reading them, and the result is current while the generation stays.
// Every connection that Connection::open makes is watched. A table counts as written when a
// statement that inserts into, updates, deletes from, alters or drops it was prepared or changed a
// row in the transaction, so a whole-table delete (which reports no rows) counts too; a write
// that may not have happened counts as well, never the other way round. Each commit counts once
// as it begins and again once other connections can see it, so a reader that took the generation
// while the commit was under way still sees it change.
#include <sqlite3.h>

#include <cstdint>
#include <span>
#include <string_view>

namespace veydrin::store::sql {

// Installs the watch on an open handle: its authorizer and its update, commit, rollback and WAL
// hooks (the WAL hook checkpoints as SQLite's default one does).
void watch_table_writes(sqlite3* db);
// Takes the watch off a handle about to be closed (nothing when it has none).
void unwatch_table_writes(sqlite3* db);

// The sum of these tables' write counts (names as in the schema, any case).
std::uint64_t table_write_generation(std::span<const std::string_view> tables);

// That generation, and the part of it that commits through other handles than `db` counted: read
// at once, so that a writer can tell whether anything but its own commit was counted meanwhile.
struct TableWriteCounts {
  std::uint64_t generation = 0;
  std::uint64_t by_others = 0;
};
TableWriteCounts table_write_counts(sqlite3* db, std::span<const std::string_view> tables);

}  // namespace veydrin::store::sql
