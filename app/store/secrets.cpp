#include "app/store/secrets.h"

#include "platform/secret_protector.h"

namespace veydrin::store {
namespace {

const platform::SecretProtector& protector(const StorePool& pool) {
  if (!pool.secrets()) throw Error("secret protection is not available");
  return *pool.secrets();
}

}  // namespace

std::string protect_secret(const StorePool& pool, std::string_view plain) {
  try {
    return protector(pool).protect(plain);
  } catch (const platform::SecretError& e) {
    throw Error(e.what());
  }
}

std::optional<std::string> protect_optional_secret(const StorePool& pool, const std::optional<std::string>& plain) {
  if (!plain) return std::nullopt;
  return protect_secret(pool, *plain);
}

std::string reveal_secret(const StorePool& pool, std::string_view column, std::string_view stored) {
  if (!platform::SecretProtector::is_protected(stored)) return std::string(stored);
  if (!pool.secrets()) throw decode_error(column, "secret protection is not available");
  try {
    return pool.secrets()->reveal(stored);
  } catch (const platform::SecretError& e) {
    throw decode_error(column, e.what());
  }
}

std::optional<std::string> reveal_optional_secret(const StorePool& pool, std::string_view column,
                                                  const std::optional<std::string>& stored) {
  if (!stored) return std::nullopt;
  return reveal_secret(pool, column, *stored);
}

}  // namespace veydrin::store
