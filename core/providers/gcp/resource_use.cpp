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

bool ready_or_unstated(const json::Value& resource) {
  const std::string_view status = text_of(resource, "status");
  return status.empty() || status == "READY";
}

}  // namespace

bool disk_shown_unused(const json::Value& disk) {
  return !names_any(disk, "users") && !names_any(disk, "asyncPrimaryDisk") && !names_any(disk, "asyncSecondaryDisks") &&
         ready_or_unstated(disk);
}

bool address_shown_unused(const json::Value& address) {
  const std::string_view type = text_of(address, "addressType");  // EXTERNAL when not given
  const std::string_view purpose = text_of(address, "purpose");
  return text_of(address, "status") == "RESERVED" && !names_any(address, "users") &&
         (type.empty() || type == "EXTERNAL") && (purpose.empty() || purpose == "GCE_ENDPOINT");
}

bool snapshot_shown_settled(const json::Value& snapshot) {
  const json::Value* automatic = json::member(snapshot, "autoCreated");
  return ready_or_unstated(snapshot) && !(automatic && automatic->is_boolean() && automatic->get<bool>());
}

}  // namespace veydrin::gcp
