#include "app/jobs/scan_thresholds.h"

#include "app/store/settings.h"
#include "core/json/value.h"
#include "core/text/number_text.h"

namespace veydrin::jobs {

namespace {

constexpr ScanPolicy fallback_policy{2.0, 5.0, 7};

std::string setting_or(const store::StorePool& pool, std::string_view key, std::string_view default_text) {
  try {
    return store::get_setting(pool, key);
  } catch (...) {
    return std::string(default_text);
  }
}

std::optional<std::string> string_member(const json::Value& entry, const char* key) {
  if (!entry.is_object()) return std::nullopt;
  auto it = entry.find(key);
  if (it == entry.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

ScanThresholds ScanThresholds::read(const store::StorePool& pool) {
  return from_settings(setting_or(pool, "policy_cpu_percent", "2.0"), setting_or(pool, "policy_net_mb", "5.0"),
                       setting_or(pool, "policy_days", "7"), setting_or(pool, "provider_policies", "{}"));
}

ScanThresholds ScanThresholds::from_settings(std::string_view cpu_percent, std::string_view network_mb,
                                             std::string_view lookback_days, std::string_view provider_policies) {
  ScanThresholds out;
  out.global_ = {text::parse_double(cpu_percent).value_or(fallback_policy.cpu_percent),
                 text::parse_double(network_mb).value_or(fallback_policy.network_mb),
                 text::parse_int64(lookback_days).value_or(fallback_policy.lookback_days)};
  json::Value policies;
  try {
    policies = json::parse(provider_policies);
  } catch (const json::Error&) {
  }
  if (policies.is_object()) {
    for (const auto& [key, entry] : policies.items())
      out.provider_policies_.insert_or_assign(
          key, ProviderEntry{string_member(entry, "cpu"), string_member(entry, "net"), string_member(entry, "days")});
  }
  return out;
}

ScanPolicy ScanThresholds::provider_or_global(std::string_view provider,
                                              const std::optional<std::string>& custom_policy) const {
  if (custom_policy) {
    try {
      return json::from_text<ScanPolicy>(*custom_policy);
    } catch (const json::Error&) {
    }
  }
  auto it = provider_policies_.find(provider);
  if (it == provider_policies_.end()) return global_;
  const ProviderEntry& entry = it->second;
  // An absent (or non-string) member reads as the default text; a string that does not parse
  // falls back to the global value.
  return {text::parse_double(entry.cpu.value_or("2.0")).value_or(global_.cpu_percent),
          text::parse_double(entry.net.value_or("5.0")).value_or(global_.network_mb),
          text::parse_int64(entry.days.value_or("7")).value_or(global_.lookback_days)};
}

ScanPolicy ScanThresholds::resolve_account_scan_policy(std::string_view provider,
                                                       const std::optional<std::string>& custom_policy) const {
  ScanPolicy policy = provider_or_global(provider, custom_policy);
  if (policy.lookback_days < 1) policy.lookback_days = fallback_policy.lookback_days;
  return policy;
}

std::vector<std::string> scanned_account_ids(const std::vector<std::string>& aws_profile_names,
                                             const std::vector<store::CloudProfile>& cloud_accounts,
                                             bool include_kubernetes, bool include_ai_runtime) {
  std::vector<std::string> ids;
  ids.reserve(aws_profile_names.size() + cloud_accounts.size() + 2);
  for (const auto& name : aws_profile_names) ids.push_back("aws_local:" + name);
  for (const auto& account : cloud_accounts) ids.push_back(account.id);
  if (include_kubernetes) ids.emplace_back("kubernetes:local");
  if (include_ai_runtime) ids.emplace_back("ai-runtime:local");
  return ids;
}

}  // namespace veydrin::jobs
