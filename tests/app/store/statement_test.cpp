// One statement run over many rows: each row is stored as given, and no text of the caller's
// stays bound once a row has run, whether it succeeded or failed.
#include <optional>
#include <string>
#include <vector>

#include "tests/app/store/store_fixture.h"

namespace veydrin::store::testing {
namespace {

TEST_F(StoreTest, RunWithStoresEachRowAndLeavesNoTextBound) {
  sql::Connection connection = raw();
  connection.exec("CREATE TABLE rows (position INTEGER PRIMARY KEY, name TEXT, note TEXT)");
  sql::Statement insert(connection, "INSERT INTO rows (position, name, note) VALUES (?, ?, ?)");
  struct Row {
    std::int64_t position;
    std::string name;
    std::optional<std::string> note;
  };
  const std::vector<Row> rows = {
      {1, "vol-1", "Unattached volume"},
      {2, "", "Größe: 100 GiB"},
      {3, std::string(300, 'x'), std::nullopt},
  };
  for (const Row& row : rows) {
    // The caller's copies are overwritten as soon as the call returns.
    std::string name = row.name;
    std::optional<std::string> note = row.note;
    insert.run_with(row.position, name, note);
    name.assign(name.size(), '#');
    if (note) note->assign(note->size(), '#');
  }
  try {
    insert.run_with(std::int64_t{1}, std::string("duplicate"), std::string("refused"));
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "error returned from database: (code: 1555) UNIQUE constraint failed: rows.position");
  }
  // A run with nothing bound stores NULLs: no earlier text is read again.
  insert.run();

  sql::Statement select(connection, "SELECT position, name, note FROM rows ORDER BY position");
  for (const Row& row : rows) {
    ASSERT_TRUE(select.step());
    EXPECT_EQ(select.get<std::int64_t>("position"), row.position);
    EXPECT_EQ(select.get<std::optional<std::string>>("name"), row.name);
    EXPECT_EQ(select.get<std::optional<std::string>>("note"), row.note);
  }
  ASSERT_TRUE(select.step());
  EXPECT_EQ(select.get<std::optional<std::string>>("name"), std::nullopt);
  EXPECT_EQ(select.get<std::optional<std::string>>("note"), std::nullopt);
  EXPECT_FALSE(select.step());
}

}  // namespace
}  // namespace veydrin::store::testing
