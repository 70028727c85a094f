#pragma once
// A store on a real SQLite file in a private temporary folder, with a fixed secret key, and
// raw access to the same file for arranging rows the program would never write.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/store/sqlite.h"
#include "app/store/store_pool.h"
#include "platform/secret_protector.h"
#include "tests/support/temp_dir.h"

namespace veydrin::store::testing {

inline platform::SecretProtector::Key test_key() {
  platform::SecretProtector::Key key{};
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<unsigned char>(i * 7 + 1);
  return key;
}

class StoreTest : public ::testing::Test {
 protected:
  StorePool open() { return init_db(db_path, secrets); }
  sql::Connection raw() { return sql::Connection::open(db_path); }
  void exec(const std::string& statement) { raw().exec(statement.c_str()); }
  std::int64_t count(const std::string& query) {
    sql::Connection connection = raw();
    sql::Statement select(connection, query);
    select.step();
    return select.get<std::int64_t>("n");
  }
  std::string text(const std::string& query) {
    sql::Connection connection = raw();
    sql::Statement select(connection, query);
    return select.step() ? select.get<std::string>("v") : std::string("<no row>");
  }

  veydrin::testing::TempDir dir;
  std::filesystem::path db_path = dir / "vdn_pro.db";
  std::shared_ptr<const platform::SecretProtector> secrets = std::make_shared<platform::SecretProtector>(test_key());
};

}  // namespace veydrin::store::testing
