#include "app/governance/finding_owners.h"

#include <algorithm>

#include "app/store/sqlite.h"
#include "app/store/unix_time.h"
#include "core/text/utf8.h"

namespace veydrin::governance {

namespace {

std::optional<std::string> trimmed_or_none(const std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  const std::string_view trimmed = text::trim(*value);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

std::optional<std::string> known_role(const std::optional<std::string>& role) {
  if (!role) return std::nullopt;
  std::string lowered = text::to_lower_ascii(text::trim(*role));
  if (lowered == "owner" || lowered == "manager") return lowered;
  return std::nullopt;
}

}  // namespace

store::FindingOwnerRecord upsert_finding_owner_record(const OpenStore& open_store, const FindingOwnerUpsert& request,
                                                      std::string_view blank_refusal) {
  const std::string id(text::trim(request.id));
  const std::string display_name(text::trim(request.display_name));
  if (id.empty() || display_name.empty()) throw Refusal(400, std::string(blank_refusal));
  const store::StorePool pool = open_store();
  auto connection = pool.acquire();
  store::sql::Transaction transaction(*connection, store::sql::Transaction::Mode::Immediate);
  const std::int64_t now = store::unix_now();
  const auto owners = store::list_finding_owners(*connection);
  const auto existing =
      std::find_if(owners.begin(), owners.end(), [&](const store::FindingOwnerRecord& o) { return o.id == id; });
  const bool found = existing != owners.end();

  store::FindingOwnerRecord owner{
      .id = id,
      .display_name = display_name,
      .email = trimmed_or_none(request.email),
      .org_unit_id = trimmed_or_none(request.org_unit_id),
      .role = known_role(request.role).value_or(found ? existing->role : "owner"),
      .is_active = request.is_active.value_or(found ? existing->is_active : true),
      .created_at = found ? existing->created_at : now,
      .updated_at = now,
  };
  store::upsert_finding_owner(*connection, owner);
  transaction.commit();
  return owner;
}

OwnerDeactivation deactivate_finding_owner_record(const OpenStore& open_store, const std::string& owner_id,
                                                  const std::optional<std::string>& transfer_to) {
  const store::StorePool pool = open_store();
  auto connection = pool.acquire();
  store::sql::Transaction transaction(*connection, store::sql::Transaction::Mode::Immediate);
  OwnerDeactivation answer{.id = owner_id};
  if (store::count_open_findings_of_owner(*connection, owner_id) >= 1) {
    const auto receiver = trimmed_or_none(transfer_to);
    if (!receiver) throw Refusal(409, "owner has open findings; transfer_to_owner_id is required before deactivation");
    if (*receiver == owner_id) throw Refusal(400, "transfer_to_owner_id must be different from owner_id");
    const auto owners = store::list_finding_owners(*connection);
    if (std::none_of(owners.begin(), owners.end(),
                     [&](const store::FindingOwnerRecord& o) { return o.id == *receiver && o.is_active; })) {
      throw Refusal(400, "transfer_to_owner_id not found or inactive");
    }
    answer.migrated_open_findings =
        static_cast<std::uint64_t>(store::transfer_open_findings(*connection, owner_id, *receiver, store::unix_now()));
  }
  store::deactivate_finding_owner(*connection, owner_id, store::unix_now());
  transaction.commit();
  return answer;
}

}  // namespace veydrin::governance
