#pragma once
// Which account produced each finding of a scan. Each finding names its account itself; the
// scan also enters each account's findings into an attribution map keyed by the finding's
// provider, region, type, id and action, stores the map in the history row's `scan_meta` under
// `resource_attribution` beside the names of the scanned accounts (`scanned_accounts`), and the
// enriched results read both back for findings stored before they named their account.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "app/store/cloud_profiles.h"
#include "core/json/codec.h"
#include "core/model/wasted_resource.h"

namespace veydrin::jobs {

struct ScanFindingAttribution {
  std::string account_id;
  std::string account_name;

  bool operator==(const ScanFindingAttribution&) const = default;
};

using AttributionMap = std::map<std::string, ScanFindingAttribution, std::less<>>;

// "{provider}|{region}|{resource_type}|{id}|{action_type}", each field trimmed of Unicode
// white space; a "|" inside a field is kept as it is.
std::string resource_attribution_key(const WastedResource& finding);

// Names the account on findings[start..] (their `account_id` and `account_name`) and enters
// them into the map under it; in the map, a later account wins a key it shares, while each
// finding keeps its own account.
void attribute_results_for_account(std::vector<WastedResource>& findings, std::size_t start,
                                   std::string_view account_id, std::string_view account_name, AttributionMap& map);

// Read-back from a `scan_meta` text; text that is not JSON gives nothing, members that are not
// attributions are skipped. Never throws.
AttributionMap extract_scan_meta_attribution(const std::optional<std::string>& scan_meta);
// The scanned account names: strings only, trimmed, blanks and repeats dropped. Never throws.
std::vector<std::string> extract_scan_meta_accounts(const std::optional<std::string>& scan_meta);

// The identities the scan enters for each kind of account.
ScanFindingAttribution aws_profile_attribution(std::string_view profile_name);
ScanFindingAttribution kubernetes_attribution(const std::optional<std::string>& kube_context);
ScanFindingAttribution ai_runtime_attribution();

// One account's name in `scanned_accounts` (and in `unread_accounts`, those it could not read).
std::string aws_scanned_name(std::string_view profile_name);
std::string cloud_scanned_name(const store::CloudProfile& account);
std::string kubernetes_scanned_name(const std::optional<std::string>& kube_context);
inline constexpr std::string_view kAiRuntimeScannedName = "AI Runtime (local GPU)";

// The `scanned_accounts` names: "AWS ({})" per profile, "{PROVIDER KEY} ({name})" per saved
// account, then "Kubernetes ({context})" and "AI Runtime (local GPU)" when those ran.
std::vector<std::string> scanned_account_names(const std::vector<std::string>& aws_profile_names,
                                               const std::vector<store::CloudProfile>& cloud_accounts,
                                               bool include_kubernetes, const std::optional<std::string>& kube_context,
                                               bool include_ai_runtime);

constexpr auto json_record(json::Type<ScanFindingAttribution>) {
  using T = ScanFindingAttribution;
  return json::record("ScanFindingAttribution", std::tuple{
                                                    json::required("account_id", &T::account_id),
                                                    json::required("account_name", &T::account_name),
                                                });
}

}  // namespace veydrin::jobs
