#include "core/providers/gcp/resource_use.h"

#include <string_view>

namespace veydrin::gcp {
namespace {

// A text member, or empty when absent or of another kind.
std::string_view text_of(const json::Value& resource, std::string_view key) {
  const json::Value* value = json::member(resource, key);
  return value && value->is_string() ? std::string_view(value->get_ref<const std::string&>()) : std::string_view();
}

// A list or map member that names something.
bool names_any(const json::Value& resource, std::string_view key) {
  const json::Value* value = json::member(resource, key);
  return value && (value->is_array() || value->is_object()) && !value->empty();
}

Kept not_ready(const json::Value& resource) {
  const std::string_view status = text_of(resource, "status");
  if (status.empty() || status == "READY") return std::nullopt;
  return "between states: status " + std::string(status);
}

// The last segment of a URL ("vm-1" of ".../instances/vm-1").
std::string last_segment(std::string_view url) {
  const auto slash = url.rfind('/');
  return std::string(slash == std::string_view::npos ? url : url.substr(slash + 1));
}

std::string first_user(const json::Value& resource) {
  const json::Value* users = json::member(resource, "users");
  if (users && users->is_array() && !users->empty() && users->front().is_string())
    return last_segment(users->front().get_ref<const std::string&>());
  return "an instance";
}

}  // namespace

Kept disk_kept(const json::Value& disk) {
  if (names_any(disk, "users")) return "in use: attached to " + first_user(disk);
  if (names_any(disk, "asyncPrimaryDisk")) return std::string("in use: replica of another disk");
  if (names_any(disk, "asyncSecondaryDisks")) return std::string("in use: replicated to another disk");
  return not_ready(disk);
}

Kept address_kept(const json::Value& address) {
  const std::string_view status = text_of(address, "status");
  if (names_any(address, "users")) return "in use: used by " + first_user(address);
  if (status != "RESERVED") return "in use: status " + std::string(status.empty() ? "not given" : status);
  const std::string_view type = text_of(address, "addressType");  // EXTERNAL when not given
  if (!type.empty() && type != "EXTERNAL") return "costs nothing: " + std::string(type) + " address";
  const std::string_view purpose = text_of(address, "purpose");
  if (!purpose.empty() && purpose != "GCE_ENDPOINT") return "reserved for " + std::string(purpose);
  return std::nullopt;
}

Kept snapshot_kept(const json::Value& snapshot) {
  if (Kept state = not_ready(snapshot)) return state;
  const json::Value* automatic = json::member(snapshot, "autoCreated");
  if (automatic && automatic->is_boolean() && automatic->get<bool>())
    return std::string("kept by its snapshot schedule");
  return std::nullopt;
}

std::optional<std::string> persistent_volume_of(const json::Value& disk) {
  const std::string_view description = text_of(disk, "description");
  if (!description.starts_with('{')) return std::nullopt;
  try {
    const json::Value parsed = json::parse(description);
    const json::Value* pv = json::member(parsed, "kubernetes.io/created-for/pv/name");
    if (pv && pv->is_string()) return pv->get<std::string>();
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

}  // namespace veydrin::gcp
