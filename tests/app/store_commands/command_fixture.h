#pragma once
// Commands called by name through the real IPC dispatcher, on a real SQLite file in a private
// temporary folder, with the clock fixed; raw access to the same file arranges rows and checks
// what the commands left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "app/base/app_handle.h"
#include "app/base/store_access.h"
#include "app/shell/dispatcher.h"
#include "app/store/sqlite.h"
#include "app/store/unix_time.h"
#include "core/json/value.h"
#include "tests/app/shell/fake_reply.h"
#include "tests/support/printers.h"
#include "tests/support/temp_dir.h"

namespace veydrin::store_commands::testing {

class CommandTest : public ::testing::Test {
 protected:
  static constexpr std::int64_t now = 1'760'000'000;

  CommandTest() { app.manage({db_path}); }

  struct Answer {
    bool ok = false;
    std::string json;
    bool operator==(const Answer&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Answer& a) {
      return out << (a.ok ? "ok " : "refused ") << a.json;
    }
  };
  Answer call(const std::string& command, std::string payload = "{}") {
    auto reply = std::make_shared<veydrin::testing::FakeReply>();
    if (!dispatcher.dispatch(shell::ipc::Call{command, false, std::move(payload), reply}))
      return {false, "<not found>"};
    auto answer = reply->wait();
    return {answer.ok, answer.json};
  }
  // The parsed answer of a call that must succeed (null, with the failure recorded, if it does not).
  json::Value answer(const std::string& command, const std::string& payload) {
    const Answer got = call(command, payload);
    EXPECT_TRUE(got.ok) << command << ": " << got.json;
    return got.ok ? json::parse(got.json) : json::Value();
  }
  static Answer ok(std::string json) { return {true, std::move(json)}; }
  static Answer refused(std::string text) { return {false, "\"" + text + "\""}; }

  // Creates the file with its schema, as the program's first start does.
  void create_store() { base::open_store(db_path); }
  store::sql::Connection raw() { return store::sql::Connection::open(db_path); }
  void exec(const std::string& statement) { raw().exec(statement.c_str()); }
  // The first column of every row, each value as text ("NULL" for null), joined by "|".
  std::string rows(const std::string& query) {
    auto connection = raw();
    store::sql::Statement select(connection, "SELECT CAST(v AS TEXT) AS v FROM (" + query + ")");
    std::string out;
    while (select.step()) {
      if (!out.empty()) out += "|";
      auto value = select.get<std::optional<std::string>>("v");
      out += value ? *value : "NULL";
    }
    return out;
  }
  // Marks the file read-only in its header (write version 3), as a newer program would: SQLite
  // still reads it but refuses every write, whoever runs the test.
  void make_read_only() {
    exec("PRAGMA wal_checkpoint(TRUNCATE)");
    std::fstream file(db_path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(18);
    file.put(3);
  }

  store::FixedClock clock{now};
  veydrin::testing::TempDir dir;
  std::filesystem::path db_path = dir / "vdn_pro.db";
  base::Runtime runtime{1, 2};
  base::AppHandle app{runtime};
  shell::ipc::Dispatcher dispatcher{app};
};

}  // namespace veydrin::store_commands::testing
