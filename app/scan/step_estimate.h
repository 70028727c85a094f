#pragma once
// How many progress steps a scan is expected to take, counted before it starts from each
// account's provider and enabled rules, so the page's progress has a total from the first event.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/scan/rule_gating.h"
#include "app/store/cloud_profiles.h"

namespace veydrin::scan {

// Progress steps one account is expected to take by its provider key and enabled rules.
std::uint64_t estimate_rule_step_count(std::string_view provider, const EnabledRules& rules);

// The step estimate of a scan: every account's checks plus its two own steps, at least two
// per account, and 2 with no account. Enabled rules are looked up by account id.
std::uint64_t estimate_scan_steps(const std::vector<std::string>& aws_profile_names,
                                  const std::vector<store::CloudProfile>& cloud_accounts,
                                  const std::map<std::string, EnabledRules, std::less<>>& rules_by_account);

}  // namespace veydrin::scan
