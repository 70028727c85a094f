#pragma once
// How the governance statistics group what scans record: error bucket names to the seven
// category keys, a finding's provider to the name it is shown under, and account names to
// tidy labels. Pure functions of their input; none fails.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/json/value.h"

namespace veydrin::governance {

// One of "auth", "network", "timeout", "config", "rate_limit", "service", "unknown".
std::string normalize_governance_error_category_key(std::string_view name);

// `scan_error_buckets` of a scan's summary as counts per category key (each at least 1);
// empty when the member is missing or not an object.
std::map<std::string, std::int64_t> parse_governance_error_bucket_counts(const json::Value& scan_meta);

// The display name a finding's provider is grouped under; "Unknown" for a blank name.
std::string normalize_governance_provider(std::string_view name);

// The name with its white space runs made single blanks and its ends trimmed; empty for blank.
std::string normalize_governance_account_label(std::string_view name);

// A JSON number as a whole count: integers kept (capped at the signed 64-bit top), fractions
// rounded half away from zero with saturation, NaN as 0. Nothing for any other kind of value.
std::optional<std::int64_t> whole_count_of(const json::Value& value);

}  // namespace veydrin::governance
