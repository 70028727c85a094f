#pragma once
// The command fixture with JSON arguments and answers, the known folders and log variables in a
// private folder, and the program's environment under the test's control.
#include <optional>
#include <string>

#include "app/base/store_access.h"
#include "core/env/environment.h"
#include "core/json/value.h"
#include "tests/app/shell/shell_test_env.h"
#include "tests/app/store_commands/command_fixture.h"

namespace veydrin::store_commands::testing {

// Sets a variable of the program's environment for one scope.
class ScopedVariable {
 public:
  ScopedVariable(std::string name, const std::optional<std::string>& value)
      : name_(std::move(name)), saved_(env::process_environment().get(name_)) {
    set(value);
  }
  ~ScopedVariable() { set(saved_); }

 private:
  void set(const std::optional<std::string>& value) {
    if (value) {
      env::process_environment().set(name_, *value);
    } else {
      env::process_environment().unset(name_);
    }
  }
  std::string name_;
  std::optional<std::string> saved_;
};

class ConfigCommandTest : public CommandTest {
 protected:
  struct Reply {
    bool ok = false;
    json::Value value;  // the answer, or the error text as a JSON string
  };

  // The answer's JSON text as the page receives it.
  Answer call_text(const std::string& command, const json::Value& args = json::Value::object()) {
    return CommandTest::call(command, json::dump(args));
  }
  Reply call(const std::string& command, const json::Value& args = json::Value::object()) {
    auto answer = call_text(command, args);
    return {answer.ok, json::parse(answer.json)};
  }
  // The answer of a call that must succeed.
  json::Value ok(const std::string& command, const json::Value& args = json::Value::object()) {
    Reply reply = call(command, args);
    EXPECT_TRUE(reply.ok) << command << " " << json::dump(args) << ": " << json::dump(reply.value);
    return reply.value;
  }
  // The error text of a call that must fail.
  std::string error(const std::string& command, const json::Value& args = json::Value::object()) {
    Reply reply = call(command, args);
    EXPECT_FALSE(reply.ok) << command << " " << json::dump(args);
    return reply.value.is_string() ? reply.value.get<std::string>() : json::dump(reply.value);
  }

  store::StorePool pool() { return base::open_store(db_path); }
  // The first column of the first row as text, "<no row>" or "<null>".
  std::string scalar(const std::string& query) {
    auto connection = raw();
    store::sql::Statement select(connection, "SELECT CAST((" + query + ") AS TEXT) AS v");
    if (!select.step()) return "<no row>";
    auto v = select.get<std::optional<std::string>>("v");
    return v ? *v : "<null>";
  }
  std::int64_t count(const std::string& from_where) {
    auto connection = raw();
    store::sql::Statement select(connection, "SELECT COUNT(*) AS n FROM " + from_where);
    select.step();
    return select.get<std::int64_t>("n");
  }

  veydrin::testing::ShellTestEnv test_env;
};

}  // namespace veydrin::store_commands::testing
