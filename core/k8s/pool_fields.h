#pragma once
// Reading a managed cluster's node pools from a cloud's generic JSON answer, the same way for
// every cloud: a member of another JSON kind counts as absent, whole numbers are JSON integers
// only (3.0 is not 3), and only a JSON true turns a switch on.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json/value.h"

namespace veydrin::k8s {

// The member `key` of `object` (null when `object` is not an object or lacks it).
const json::Value* member(const json::Value* object, std::string_view key);
// A text member, or `fallback` when it is absent or not text.
std::string text_or(const json::Value* object, std::string_view key, std::string_view fallback);
// A JSON integer within the signed 64-bit range, or nullopt.
std::optional<std::int64_t> whole_number(const json::Value* object, std::string_view key);
bool is_true(const json::Value* object, std::string_view key);
// Whether a label or tag map holds a key that names an owner: owner, team, cost-center,
// cost_center, service, application or app, in any ASCII letter case. Values are not read.
bool has_owner_like_key(const json::Value* labels);
// The same test for one key.
bool is_owner_like_key(std::string_view key);

}  // namespace veydrin::k8s
