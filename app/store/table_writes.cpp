#include "app/store/table_writes.h"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace veydrin::store::sql {

namespace {

struct TableWriteWatch {
  std::vector<std::string> written;                        // tables written in the open transaction
  std::vector<std::string> committed;                      // those of the last commit, until it is visible
  std::unordered_map<std::string, std::uint64_t> counted;  // what this handle's commits counted
};

// SQLite's own default: the WAL hook below replaces the one that checkpoints at this size.
constexpr int kAutoCheckpointPages = 1000;

char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Table names compare as SQLite compares them: ASCII letters in any case.
std::string table_key(std::string_view table) {
  std::string key(table);
  for (char& c : key) c = lower_ascii(c);
  return key;
}

bool names_table(std::string_view name, const std::string& key) {
  if (name.size() != key.size()) return false;
  for (std::size_t i = 0; i < key.size(); ++i)
    if (lower_ascii(name[i]) != key[i]) return false;
  return true;
}

struct Generations {
  std::mutex lock;
  std::unordered_map<std::string, std::uint64_t> by_table;
  std::unordered_map<sqlite3*, std::unique_ptr<TableWriteWatch>> watches;  // by open handle
};

Generations& generations() {
  static Generations all;
  return all;
}

void count(TableWriteWatch& watch, const std::vector<std::string>& tables) {
  if (tables.empty()) return;
  Generations& all = generations();
  const std::scoped_lock hold(all.lock);
  for (const std::string& table : tables) {
    ++all.by_table[table];
    ++watch.counted[table];
  }
}

void note_written(TableWriteWatch& watch, const char* table) {
  if (!table) return;
  const std::string_view name(table);
  for (const std::string& written : watch.written)
    if (names_table(name, written)) return;
  watch.written.push_back(table_key(name));
}

int on_authorize(void* arg, int action, const char* first, const char* second, const char*, const char*) {
  auto& watch = *static_cast<TableWriteWatch*>(arg);
  switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
    case SQLITE_DROP_TABLE:
      note_written(watch, first);
      break;
    case SQLITE_ALTER_TABLE:
      note_written(watch, second);
      break;
    default:
      break;
  }
  return SQLITE_OK;
}

void on_row_change(void* arg, int, const char*, const char* table, sqlite3_int64) {
  note_written(*static_cast<TableWriteWatch*>(arg), table);
}

int on_commit(void* arg) {
  auto& watch = *static_cast<TableWriteWatch*>(arg);
  count(watch, watch.written);
  watch.committed = std::move(watch.written);
  watch.written.clear();
  return 0;
}

void on_rollback(void* arg) { static_cast<TableWriteWatch*>(arg)->written.clear(); }

int on_wal_commit(void* arg, sqlite3* db, const char* database, int pages) {
  auto& watch = *static_cast<TableWriteWatch*>(arg);
  count(watch, watch.committed);
  watch.committed.clear();
  if (pages >= kAutoCheckpointPages) sqlite3_wal_checkpoint(db, database);
  return SQLITE_OK;
}

}  // namespace

void watch_table_writes(sqlite3* db) {
  auto made = std::make_unique<TableWriteWatch>();
  TableWriteWatch* watch = made.get();
  {
    Generations& all = generations();
    const std::scoped_lock hold(all.lock);
    all.watches.insert_or_assign(db, std::move(made));
  }
  sqlite3_set_authorizer(db, on_authorize, watch);
  sqlite3_update_hook(db, on_row_change, watch);
  sqlite3_commit_hook(db, on_commit, watch);
  sqlite3_rollback_hook(db, on_rollback, watch);
  sqlite3_wal_hook(db, on_wal_commit, watch);
}

void unwatch_table_writes(sqlite3* db) {
  if (!db) return;
  Generations& all = generations();
  std::unique_ptr<TableWriteWatch> watch;
  {
    const std::scoped_lock hold(all.lock);
    const auto found = all.watches.find(db);
    if (found == all.watches.end()) return;
    watch = std::move(found->second);
    all.watches.erase(found);
  }
  sqlite3_set_authorizer(db, nullptr, nullptr);
  sqlite3_update_hook(db, nullptr, nullptr);
  sqlite3_commit_hook(db, nullptr, nullptr);
  sqlite3_rollback_hook(db, nullptr, nullptr);
  sqlite3_wal_hook(db, nullptr, nullptr);
}

std::uint64_t table_write_generation(std::span<const std::string_view> tables) {
  return table_write_counts(nullptr, tables).generation;
}

TableWriteCounts table_write_counts(sqlite3* db, std::span<const std::string_view> tables) {
  Generations& all = generations();
  const std::scoped_lock hold(all.lock);
  const auto watch = db ? all.watches.find(db) : all.watches.end();
  TableWriteCounts counts;
  for (std::string_view table : tables) {
    const std::string key = table_key(table);
    const auto found = all.by_table.find(key);
    if (found == all.by_table.end()) continue;
    counts.generation += found->second;
    counts.by_others += found->second;
    if (watch == all.watches.end()) continue;
    if (const auto own = watch->second->counted.find(key); own != watch->second->counted.end())
      counts.by_others -= own->second;
  }
  return counts;
}

}  // namespace veydrin::store::sql
