#include "app/scan/step_estimate.h"

#include <algorithm>

namespace veydrin::scan {

std::uint64_t estimate_rule_step_count(std::string_view provider, const EnabledRules& rules) {
  std::string key(provider);
  std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : static_cast<char>(c);
  });
  std::uint64_t count = key == "aws" ? 18 : key == "azure" ? 14 : key == "gcp" ? 11 : 6;
  if (rules) count = rules->size();
  // One rule gates both the stopped and the idle database checks of AWS.
  if (key == "aws" && (!rules || rules->contains("aws_rds_idle"))) ++count;
  return count ? count : 1;
}

std::uint64_t estimate_scan_steps(const std::vector<std::string>& aws_profile_names,
                                  const std::vector<store::CloudProfile>& cloud_accounts,
                                  const std::map<std::string, EnabledRules, std::less<>>& rules_by_account) {
  auto rules_of = [&](std::string_view id) -> const EnabledRules& {
    static const EnabledRules none;
    auto it = rules_by_account.find(id);
    return it == rules_by_account.end() ? none : it->second;
  };
  std::uint64_t sum = 0;
  for (const auto& name : aws_profile_names) sum += estimate_rule_step_count("aws", rules_of("aws_local:" + name)) + 2;
  for (const auto& account : cloud_accounts)
    sum += estimate_rule_step_count(account.provider, rules_of(account.id)) + 2;
  const std::uint64_t accounts = aws_profile_names.size() + cloud_accounts.size();
  if (accounts == 0) return 2;
  return std::max(sum, 2 * accounts);
}

}  // namespace veydrin::scan
