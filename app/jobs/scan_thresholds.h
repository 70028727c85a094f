#pragma once
// The thresholds that a scan gives each account's idle checks: the account's own policy when it
// names all three values, else the per-provider entry of `provider_policies`, else the global
// settings. Also the ids of every account a scan covered, for routing its notifications.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/store/cloud_profiles.h"
#include "core/model/scan_policy.h"

namespace veydrin::jobs {

// Read once per scan, before any account.
class ScanThresholds {
 public:
  // Reads `policy_cpu_percent`, `policy_net_mb`, `policy_days` and `provider_policies`; a
  // setting that cannot be read counts as its default, one that does not parse as the fallback.
  static ScanThresholds read(const store::StorePool& pool);
  // From the four setting texts as stored (empty for a missing row).
  static ScanThresholds from_settings(std::string_view cpu_percent, std::string_view network_mb,
                                      std::string_view lookback_days, std::string_view provider_policies);

  const ScanPolicy& global() const { return global_; }

  // The thresholds handed to one account's checks. A look-back below one day is read as 7:
  // a negative window would put every cut-off in the future and make everything old.
  ScanPolicy resolve_account_scan_policy(std::string_view provider,
                                         const std::optional<std::string>& custom_policy) const;

 private:
  ScanPolicy provider_or_global(std::string_view provider, const std::optional<std::string>& custom_policy) const;

  // One entry of `provider_policies`: each member kept only when it is a JSON string.
  struct ProviderEntry {
    std::optional<std::string> cpu;
    std::optional<std::string> net;
    std::optional<std::string> days;
  };

  ScanPolicy global_;
  std::map<std::string, ProviderEntry, std::less<>> provider_policies_;
};

// "aws_local:{name}" per AWS profile name (duplicates kept), each saved account's id, then
// "kubernetes:local" and "ai-runtime:local" when those inspections ran.
std::vector<std::string> scanned_account_ids(const std::vector<std::string>& aws_profile_names,
                                             const std::vector<store::CloudProfile>& cloud_accounts,
                                             bool include_kubernetes, bool include_ai_runtime);

}  // namespace veydrin::jobs
