#pragma once
// Opening the store for one operation, with the secret protector of the installation (its key
// file sits beside the database file).
#include <filesystem>
#include <memory>

#include "app/store/store_pool.h"
#include "platform/secret_protector.h"

namespace veydrin::base {

inline store::StorePool open_store(const std::filesystem::path& db_path) {
  auto secrets = std::make_shared<const platform::SecretProtector>(platform::SecretProtector::from_key_file(
      db_path.parent_path() / std::string(platform::SecretProtector::key_file_name)));
  return store::init_db(db_path, std::move(secrets));
}

}  // namespace veydrin::base
