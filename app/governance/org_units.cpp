#include "app/governance/org_units.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "app/governance/finding_lifecycle.h"
#include "app/store/sqlite.h"
#include "app/store/unix_time.h"
#include "core/text/utf8.h"

namespace veydrin::governance {

store::OrgUnitRecord upsert_org_unit_record(const OpenStore& open_store, const OrgUnitUpsert& request,
                                            std::string_view blank_refusal) {
  const std::string id(text::trim(request.id));
  const std::string name(text::trim(request.name));
  if (id.empty() || name.empty()) throw Refusal(400, std::string(blank_refusal));
  const store::StorePool pool = open_store();
  auto connection = pool.acquire();
  store::sql::Transaction transaction(*connection, store::sql::Transaction::Mode::Immediate);
  const std::int64_t now = store::unix_now();
  const auto units = store::list_org_units(*connection);
  const auto existing = std::find_if(units.begin(), units.end(), [&](const auto& u) { return u.id == id; });
  const bool found = existing != units.end();

  std::optional<std::string> parent;
  if (request.parent_id && !text::trim(*request.parent_id).empty())
    parent = std::string(text::trim(*request.parent_id));
  store::OrgUnitRecord unit{.id = id,
                            .name = name,
                            .parent_id = std::move(parent),
                            .is_active = request.is_active.value_or(found ? existing->is_active : true),
                            .created_at = found ? existing->created_at : now,
                            .updated_at = now};
  store::upsert_org_unit(*connection, unit);
  transaction.commit();
  return unit;
}

std::vector<ApiOrgUnitLifecycleRow> org_unit_lifecycle_summary(const store::StorePool& pool) {
  const auto owners = store::list_finding_owners(pool);
  const auto units = store::list_org_units(pool);
  const auto records = store::list_finding_lifecycle(pool);

  std::unordered_map<std::string_view, std::string_view> unit_of_owner;
  for (const auto& owner : owners) {
    if (owner.org_unit_id) unit_of_owner.emplace(owner.id, *owner.org_unit_id);
  }
  std::unordered_map<std::string_view, std::string_view> unit_name;
  for (const auto& unit : units) unit_name.emplace(unit.id, unit.name);

  std::unordered_map<std::string_view, ApiOrgUnitLifecycleRow> rows;
  for (const auto& record : records) {
    std::string_view key = unassigned_org_id;
    if (record.owner_id) {
      if (auto owner = unit_of_owner.find(*record.owner_id); owner != unit_of_owner.end()) key = owner->second;
    }
    auto [row, created] = rows.try_emplace(key);
    if (created) {
      const auto name = unit_name.find(key);
      row->second.org_unit_id = std::string(key);
      row->second.org_unit_name = name == unit_name.end() ? "Unassigned" : std::string(name->second);
    }
    ApiOrgUnitLifecycleRow& counts = row->second;
    counts.total += 1;
    const std::array<std::int64_t*, 6> by_status{&counts.detected,    &counts.triaged,  &counts.assigned,
                                                 &counts.in_progress, &counts.verified, &counts.closed};
    for (std::size_t i = 0; i < lifecycle_statuses.size(); ++i) {
      if (record.status == lifecycle_statuses[i]) *by_status[i] += 1;
    }
  }

  std::vector<ApiOrgUnitLifecycleRow> out;
  out.reserve(rows.size());
  for (auto& [key, row] : rows) out.push_back(std::move(row));
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
    if (a.total != b.total) return a.total > b.total;
    return a.org_unit_name < b.org_unit_name;
  });
  return out;
}

}  // namespace veydrin::governance
