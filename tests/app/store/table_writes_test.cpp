// The per-table write counts that let a reader keep what it built from a few tables: every
// committed write of a table moves its count, including a whole-table delete (which SQLite
// performs without reporting rows); a rolled-back write and writes of other tables do not.
#include "app/store/table_writes.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <ostream>
#include <string>

#include "tests/app/store/store_fixture.h"

namespace veydrin::store::testing {
namespace {

constexpr std::array<std::string_view, 1> kFindings{"scanned_resources"};

std::uint64_t findings_generation() { return sql::table_write_generation(kFindings); }

struct TableWriteCase {
  const char* name;
  const char* statements;  // run on a connection of their own after one finding was stored
  bool moves;
  friend void PrintTo(const TableWriteCase& c, std::ostream* out) { *out << c.name; }
};

class TableWritesTest : public StoreTest, public ::testing::WithParamInterface<TableWriteCase> {};

TEST_P(TableWritesTest, CommittedWritesOfTheTableMoveItsCount) {
  open();
  exec(
      "INSERT INTO scanned_resources (id, provider, region, resource_type, details, estimated_monthly_cost, "
      "scanned_at, position) VALUES ('vol-1', 'AWS', 'eu-west-1', 'EBS Volume', '', 1, 1, 1)");
  const std::uint64_t before = findings_generation();
  exec(GetParam().statements);
  EXPECT_EQ(findings_generation() != before, GetParam().moves) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Statements, TableWritesTest,
    ::testing::Values(
        TableWriteCase{"an insert",
                       "INSERT INTO scanned_resources (id, provider, region, resource_type, details, "
                       "estimated_monthly_cost, scanned_at, position) VALUES ('vol-2', 'AWS', 'eu-west-1', 'EBS "
                       "Volume', '', 1, 1, 2)",
                       true},
        TableWriteCase{"an update", "UPDATE scanned_resources SET details = 'idle' WHERE id = 'vol-1'", true},
        TableWriteCase{"a whole-table delete", "DELETE FROM scanned_resources", true},
        TableWriteCase{"a delete inside a transaction",
                       "BEGIN IMMEDIATE; DELETE FROM scanned_resources WHERE id = 'vol-1'; COMMIT", true},
        TableWriteCase{"a table named in another case", "DELETE FROM Scanned_Resources", true},
        TableWriteCase{"a rolled-back delete", "BEGIN IMMEDIATE; DELETE FROM scanned_resources; ROLLBACK", false},
        TableWriteCase{"a write of another table",
                       "INSERT OR REPLACE INTO settings (key, value) VALUES ('theme', 'dark')", false},
        TableWriteCase{"a read", "SELECT COUNT(*) FROM scanned_resources", false}),
    [](const auto& info) {
      std::string name = info.param.name;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

// A writer tells its own commits from the others': those through its handle count in the
// generation only, those through any other handle (here two, one of each table) in both.
TEST_F(StoreTest, ItsOwnCommitsCountApartFromOtherHandles) {
  open();
  constexpr std::array<std::string_view, 2> tables{"scanned_resources", "settings"};
  sql::Connection mine = raw(), other = raw();
  const sql::TableWriteCounts before = sql::table_write_counts(mine.handle(), tables);
  mine.exec("BEGIN IMMEDIATE; DELETE FROM scanned_resources; INSERT INTO settings VALUES ('a', 'b'); COMMIT");
  const sql::TableWriteCounts after_mine = sql::table_write_counts(mine.handle(), tables);
  EXPECT_GT(after_mine.generation, before.generation);
  EXPECT_EQ(after_mine.by_others, before.by_others);
  EXPECT_EQ(sql::table_write_counts(other.handle(), tables).by_others, after_mine.generation)
      << "for another handle, all of them are others'";
  other.exec("INSERT OR REPLACE INTO settings VALUES ('a', 'c')");
  const sql::TableWriteCounts after_other = sql::table_write_counts(mine.handle(), tables);
  EXPECT_GT(after_other.by_others, after_mine.by_others);
  EXPECT_EQ(after_other.generation - after_mine.generation, after_other.by_others - after_mine.by_others);
  EXPECT_EQ(sql::table_write_counts(nullptr, tables).by_others, after_other.generation);
}

}  // namespace
}  // namespace veydrin::store::testing
