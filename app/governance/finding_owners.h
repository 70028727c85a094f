#pragma once
// The owners who answer for findings. No owner is ever removed: one who leaves is deactivated,
// and one who still holds open findings only by handing them to another active owner. The page's
// commands and the local API's routes write through these same operations.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "app/governance/governance_operation.h"
#include "app/store/governance_records.h"
#include "core/json/codec.h"

namespace veydrin::governance {

struct FindingOwnerUpsert {
  std::string id;
  std::string display_name;
  std::optional<std::string> email;
  std::optional<std::string> org_unit_id;
  std::optional<std::string> role;
  std::optional<bool> is_active;
};

// Creates the owner or replaces it whole: e-mail and unit come from the request only (absent
// clears them), role and activity stay as stored unless given, `created_at` stays. A blank id or
// name is refused with `blank_refusal` before the store is opened.
store::FindingOwnerRecord upsert_finding_owner_record(const OpenStore& open_store, const FindingOwnerUpsert& request,
                                                      std::string_view blank_refusal);

struct OwnerDeactivation {
  std::string id;
  bool is_active = false;
  std::uint64_t migrated_open_findings = 0;
};

// Deactivates the owner (trimmed, not blank: the caller's check), first handing its open
// findings to `transfer_to` when it has any. The count, the hand-over and the deactivation are
// one transaction: a failure leaves findings and owner as they were.
OwnerDeactivation deactivate_finding_owner_record(const OpenStore& open_store, const std::string& owner_id,
                                                  const std::optional<std::string>& transfer_to);

constexpr auto json_record(json::Type<FindingOwnerUpsert>) {
  using T = FindingOwnerUpsert;
  return json::record("ApiFindingOwnerUpsertRequest", std::tuple{
                                                          json::defaulted("id", &T::id),
                                                          json::defaulted("display_name", &T::display_name),
                                                          json::optional("email", &T::email),
                                                          json::optional("org_unit_id", &T::org_unit_id),
                                                          json::optional("role", &T::role),
                                                          json::optional("is_active", &T::is_active),
                                                      });
}

constexpr auto json_record(json::Type<OwnerDeactivation>) {
  using T = OwnerDeactivation;
  return json::record("OwnerDeactivation", std::tuple{
                                               json::required("id", &T::id),
                                               json::required("is_active", &T::is_active),
                                               json::required("migrated_open_findings", &T::migrated_open_findings),
                                           });
}

}  // namespace veydrin::governance
