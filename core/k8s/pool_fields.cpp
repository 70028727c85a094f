#include "core/k8s/pool_fields.h"

#include <array>

#include "core/text/utf8.h"

namespace veydrin::k8s {

const json::Value* member(const json::Value* object, std::string_view key) {
  return object ? json::member(*object, key) : nullptr;
}

std::string text_or(const json::Value* object, std::string_view key, std::string_view fallback) {
  const json::Value* value = member(object, key);
  return value && value->is_string() ? value->get<std::string>() : std::string(fallback);
}

std::optional<std::int64_t> whole_number(const json::Value* object, std::string_view key) {
  const json::Value* value = member(object, key);
  if (!value || !value->is_number_integer()) return std::nullopt;
  if (value->is_number_unsigned() &&
      value->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
    return std::nullopt;
  return value->get<std::int64_t>();
}

bool is_true(const json::Value* object, std::string_view key) {
  const json::Value* value = member(object, key);
  return value && value->is_boolean() && value->get<bool>();
}

bool is_owner_like_key(std::string_view key) {
  static constexpr std::array<std::string_view, 7> kOwnerKeys{"owner",   "team",        "cost-center", "cost_center",
                                                              "service", "application", "app"};
  std::string lower = text::to_lower_ascii(key);
  for (auto owner : kOwnerKeys)
    if (lower == owner) return true;
  return false;
}

bool has_owner_like_key(const json::Value* labels) {
  if (!labels || !labels->is_object()) return false;
  for (const auto& [key, value] : labels->items())
    if (is_owner_like_key(key)) return true;
  return false;
}

}  // namespace veydrin::k8s
