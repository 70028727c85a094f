#pragma once
// Decodes a row into a record whose JSON field list names its columns: each field is read by
// its key as column name with the store's storage-class rules. One mechanism for every record
// whose fields and columns agree.
#include <type_traits>

#include "app/store/sqlite.h"
#include "app/store/store_pool.h"
#include "core/json/codec.h"

namespace veydrin::store {

template <json::Described T>
T read_row(const sql::Statement& row) {
  T out{};
  json::for_each_field<T>([&](auto, const auto& field) {
    using M = typename std::remove_cvref_t<decltype(field)>::Member;
    out.*field.member = row.get<M>(field.key);
  });
  return out;
}

// Every row of a statement, decoded; the first decode error fails the whole list.
template <json::Described T>
std::vector<T> read_rows(sql::Statement& statement) {
  std::vector<T> out;
  while (statement.step()) out.push_back(read_row<T>(statement));
  return out;
}

// Runs a statement without parameters on the pool and decodes every row.
template <json::Described T>
std::vector<T> select_all(const StorePool& pool, std::string_view query) {
  auto connection = pool.acquire();
  sql::Statement statement(*connection, query);
  return read_rows<T>(statement);
}

}  // namespace veydrin::store
