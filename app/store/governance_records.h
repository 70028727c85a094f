#pragma once
// Rows of the governance tables: organisation units, finding owners, finding lifecycles and
// handoff packages, with the three lists the store offers over them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "app/store/sqlite.h"
#include "app/store/store_pool.h"
#include "core/json/codec.h"

namespace veydrin::store {

struct OrgUnitRecord {
  std::string id;
  std::string name;
  std::optional<std::string> parent_id;
  bool is_active = false;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;

  bool operator==(const OrgUnitRecord&) const = default;
};

struct FindingOwnerRecord {
  std::string id;
  std::string display_name;
  std::optional<std::string> email;
  std::optional<std::string> org_unit_id;
  std::string role;
  bool is_active = false;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;

  bool operator==(const FindingOwnerRecord&) const = default;
};

struct FindingLifecycleRecord {
  std::string resource_id;  // the finding's id
  std::string provider;
  std::string status;
  std::optional<std::string> owner_id;
  std::optional<std::int64_t> due_at;
  std::optional<std::int64_t> assigned_at;
  std::optional<std::int64_t> in_progress_at;
  std::optional<std::int64_t> verified_at;
  std::optional<std::int64_t> closed_at;
  std::optional<std::string> reopen_reason;
  std::optional<std::string> evidence_note;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  // The account of the finding the record belongs to; absent on records that belong to every
  // finding of their resource id, as every record stored before findings named their account.
  std::optional<std::string> account_id;

  bool operator==(const FindingLifecycleRecord&) const = default;
};

// A stored handoff package. It has no JSON form of its own; read rows with
// `read_handoff_package`.
struct HandoffPackageRecord {
  std::string id;
  std::string scope_type;
  std::string audience;
  bool include_sensitive_fields = false;
  std::int64_t findings_count = 0;
  double identified_savings_monthly = 0;
  double estimated_co2e_kg_monthly = 0;
  std::string summary_filename;
  std::string findings_filename;
  std::string manifest_filename;
  std::string summary_text;
  std::string findings_csv;
  std::string manifest_json;
  std::int64_t created_at = 0;

  bool operator==(const HandoffPackageRecord&) const = default;
};

HandoffPackageRecord read_handoff_package(const sql::Statement& row);

// Active units first, then by name (byte order).
std::vector<OrgUnitRecord> list_org_units(const StorePool& pool);
std::vector<OrgUnitRecord> list_org_units(sql::Connection& connection);
// Active owners first, then by display name.
std::vector<FindingOwnerRecord> list_finding_owners(const StorePool& pool);
std::vector<FindingOwnerRecord> list_finding_owners(sql::Connection& connection);
// Most recently updated first, then by resource id.
std::vector<FindingLifecycleRecord> list_finding_lifecycle(const StorePool& pool);

// Writes take a connection, so that a caller's read and write can share one transaction.

// The record of one finding, by its exact id: the one of that account and provider when an
// account is given, else the one stored without an account.
std::optional<FindingLifecycleRecord> get_finding_lifecycle(sql::Connection& connection, std::string_view resource_id,
                                                            std::string_view provider,
                                                            const std::optional<std::string>& account_id);
// Inserts the record or replaces the one of the same key (resource id, and with an account its
// account and provider), all fourteen columns.
void upsert_finding_lifecycle(sql::Connection& connection, const FindingLifecycleRecord& record);

// Inserts the owner or replaces the one of that id as a whole.
void upsert_finding_owner(sql::Connection& connection, const FindingOwnerRecord& owner);
// The owner's findings in one of the five open statuses.
std::int64_t count_open_findings_of_owner(sql::Connection& connection, std::string_view owner_id);
// Gives the owner's open findings to another owner; answers how many moved.
std::int64_t transfer_open_findings(sql::Connection& connection, std::string_view from_owner_id,
                                    std::string_view to_owner_id, std::int64_t updated_at);
// Marks the owner inactive; an id that names nobody changes nothing.
void deactivate_finding_owner(sql::Connection& connection, std::string_view owner_id, std::int64_t updated_at);

// Inserts the unit or replaces the one of that id as a whole.
void upsert_org_unit(sql::Connection& connection, const OrgUnitRecord& unit);

// A plain insert: an id already stored fails with the store's UNIQUE text.
void insert_handoff_package(sql::Connection& connection, const HandoffPackageRecord& package);
// Newest first, equal times by id descending (byte order); all fourteen columns.
std::vector<HandoffPackageRecord> list_handoff_packages(const StorePool& pool);
std::optional<HandoffPackageRecord> get_handoff_package(const StorePool& pool, std::string_view id);

constexpr auto json_record(json::Type<OrgUnitRecord>) {
  using T = OrgUnitRecord;
  return json::record("OrgUnitRecord", std::tuple{
                                           json::required("id", &T::id),
                                           json::required("name", &T::name),
                                           json::optional("parent_id", &T::parent_id),
                                           json::required("is_active", &T::is_active),
                                           json::required("created_at", &T::created_at),
                                           json::required("updated_at", &T::updated_at),
                                       });
}

constexpr auto json_record(json::Type<FindingOwnerRecord>) {
  using T = FindingOwnerRecord;
  return json::record("FindingOwnerRecord", std::tuple{
                                                json::required("id", &T::id),
                                                json::required("display_name", &T::display_name),
                                                json::optional("email", &T::email),
                                                json::optional("org_unit_id", &T::org_unit_id),
                                                json::required("role", &T::role),
                                                json::required("is_active", &T::is_active),
                                                json::required("created_at", &T::created_at),
                                                json::required("updated_at", &T::updated_at),
                                            });
}

constexpr auto json_record(json::Type<FindingLifecycleRecord>) {
  using T = FindingLifecycleRecord;
  return json::record("FindingLifecycleRecord", std::tuple{
                                                    json::required("resource_id", &T::resource_id),
                                                    json::required("provider", &T::provider),
                                                    json::required("status", &T::status),
                                                    json::optional("owner_id", &T::owner_id),
                                                    json::optional("due_at", &T::due_at),
                                                    json::optional("assigned_at", &T::assigned_at),
                                                    json::optional("in_progress_at", &T::in_progress_at),
                                                    json::optional("verified_at", &T::verified_at),
                                                    json::optional("closed_at", &T::closed_at),
                                                    json::optional("reopen_reason", &T::reopen_reason),
                                                    json::optional("evidence_note", &T::evidence_note),
                                                    json::required("created_at", &T::created_at),
                                                    json::required("updated_at", &T::updated_at),
                                                    json::omitted("account_id", &T::account_id),
                                                });
}

}  // namespace veydrin::store
