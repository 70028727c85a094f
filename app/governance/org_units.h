#pragma once
// Organisation units, the groups that finding owners belong to, and the count of lifecycle
// records per unit and status (each record counts under its owner's unit, or in one bucket of
// its own). Nothing is rolled up to parent units: a parent is a plain reference.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "app/governance/governance_operation.h"
#include "app/store/governance_records.h"
#include "core/json/codec.h"

namespace veydrin::governance {

inline constexpr std::string_view unassigned_org_id = "unassigned-org";

struct OrgUnitUpsert {
  std::string id;
  std::string name;
  std::optional<std::string> parent_id;
  std::optional<bool> is_active;
};

// Creates the unit or replaces it whole: the parent comes from the request only (absent clears
// it), activity stays as stored unless given, `created_at` stays. A blank id or name is refused
// with `blank_refusal` before the store is opened.
store::OrgUnitRecord upsert_org_unit_record(const OpenStore& open_store, const OrgUnitUpsert& request,
                                            std::string_view blank_refusal);

struct ApiOrgUnitLifecycleRow {
  std::string org_unit_id;
  std::string org_unit_name;
  std::int64_t detected = 0;
  std::int64_t triaged = 0;
  std::int64_t assigned = 0;
  std::int64_t in_progress = 0;
  std::int64_t verified = 0;
  std::int64_t closed = 0;
  std::int64_t total = 0;  // also counts statuses outside the six

  bool operator==(const ApiOrgUnitLifecycleRow&) const = default;
};

// Largest total first, then by unit name in byte order. Reads owners, units and lifecycle
// records, in that order.
std::vector<ApiOrgUnitLifecycleRow> org_unit_lifecycle_summary(const store::StorePool& pool);

constexpr auto json_record(json::Type<OrgUnitUpsert>) {
  using T = OrgUnitUpsert;
  return json::record("ApiOrgUnitUpsertRequest", std::tuple{
                                                     json::defaulted("id", &T::id),
                                                     json::defaulted("name", &T::name),
                                                     json::defaulted("parent_id", &T::parent_id),
                                                     json::defaulted("is_active", &T::is_active),
                                                 });
}

constexpr auto json_record(json::Type<ApiOrgUnitLifecycleRow>) {
  using T = ApiOrgUnitLifecycleRow;
  return json::record("ApiOrgUnitLifecycleRow", std::tuple{
                                                    json::required("org_unit_id", &T::org_unit_id),
                                                    json::required("org_unit_name", &T::org_unit_name),
                                                    json::required("detected", &T::detected),
                                                    json::required("triaged", &T::triaged),
                                                    json::required("assigned", &T::assigned),
                                                    json::required("in_progress", &T::in_progress),
                                                    json::required("verified", &T::verified),
                                                    json::required("closed", &T::closed),
                                                    json::required("total", &T::total),
                                                });
}

}  // namespace veydrin::governance
