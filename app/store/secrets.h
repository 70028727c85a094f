#pragma once
// The store's side of secret protection: values go into the file protected and come out plain.
// A stored value in the clear (from an earlier version) reads unchanged.
#include <optional>
#include <string>
#include <string_view>

#include "app/store/store_pool.h"

namespace veydrin::store {

std::string protect_secret(const StorePool& pool, std::string_view plain);
std::optional<std::string> protect_optional_secret(const StorePool& pool, const std::optional<std::string>& plain);

// A value that does not decrypt fails as a decode error of `column`, never as an empty value.
std::string reveal_secret(const StorePool& pool, std::string_view column, std::string_view stored);
std::optional<std::string> reveal_optional_secret(const StorePool& pool, std::string_view column,
                                                  const std::optional<std::string>& stored);

}  // namespace veydrin::store
