#pragma once
// The error taxonomy of scans: the category of a failed check's error text, counted per scan in
// its summary (`scan_error_buckets`) and read back by the governance statistics.
#include <cstdint>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "app/jobs/check_failure_records.h"

namespace veydrin::governance {

// "timeout", "auth", "rate_limit", "network", "config", "service" or "unknown": the first group
// whose words occur in the text with ASCII letters lowered.
std::string_view classify_error_text_category(std::string_view text);

// The failed checks of one scan by category, as its summary keeps them: each failure record's
// text classified by the part after its first ":" (trimmed), or whole when it has none; failed
// checks that no record tells of are "unknown". Categories that did not occur are absent.
std::map<std::string, std::uint64_t> scan_error_buckets(const std::vector<jobs::CheckFailure>& failures,
                                                        std::uint64_t failed_checks);

// One of the seven keys for a category name in any accepted spelling (aliases, capitals,
// hyphens, blanks); every other name is "unknown".
std::string_view normalize_governance_error_category_key(std::string_view name);

// The counts of a scan summary's `scan_error_buckets`, folded to the seven keys. Members that
// are not positive numbers are passed over; a summary without an object there gives nothing.
std::map<std::string, std::int64_t> parse_governance_error_bucket_counts(const nlohmann::json& scan_meta);

}  // namespace veydrin::governance
