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

}  // namespace veydrin::governance

template <>
struct veydrin::json::Record<veydrin::governance::OrgUnitUpsert> {
  using T = governance::OrgUnitUpsert;
  static constexpr std::string_view name = "ApiOrgUnitUpsertRequest";
  static constexpr auto fields = std::tuple{
      defaulted("id", &T::id),
      defaulted("name", &T::name),
      defaulted("parent_id", &T::parent_id),
      defaulted("is_active", &T::is_active),
  };
};

template <>
struct veydrin::json::Record<veydrin::governance::ApiOrgUnitLifecycleRow> {
  using T = governance::ApiOrgUnitLifecycleRow;
  static constexpr std::string_view name = "ApiOrgUnitLifecycleRow";
  static constexpr auto fields = std::tuple{
      required("org_unit_id", &T::org_unit_id),
      required("org_unit_name", &T::org_unit_name),
      required("detected", &T::detected),
      required("triaged", &T::triaged),
      required("assigned", &T::assigned),
      required("in_progress", &T::in_progress),
      required("verified", &T::verified),
      required("closed", &T::closed),
      required("total", &T::total),
  };
};
