#pragma once
// Folding each scan check into the scan's totals, and the trace a failed check leaves: one
// "scan rule failed:" line in the diagnostic log and an "app_scan_error" usage event, stored by
// a detached task so the scan never waits for it. A failed check never stops the scan. A check
// that left something unjudged failed as well, and the findings it could judge still count.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/jobs/check_failure_records.h"
#include "core/model/check_result.h"
#include "core/model/wasted_resource.h"

namespace veydrin::base {
class Runtime;
}
namespace veydrin::store {
class StorePool;
}

namespace veydrin::jobs {

// One scan's findings and check counters; every collected check adds 1 to `attempted` and 1 to
// exactly one of the other two.
struct ScanTotals {
  std::vector<WastedResource> findings;
  std::vector<CheckFailure> check_failures;
  std::uint64_t attempted = 0;
  std::uint64_t succeeded = 0;
  std::uint64_t failed = 0;
  // Of the failed ones, those that answered but left something unjudged: data was collected.
  std::uint64_t partly_judged = 0;
};

// What a failed check was doing, given by the scan for each check.
struct FailureContext {
  std::string_view provider;        // the account's provider key as stored
  std::string_view provider_label;  // its display label, which heads the message
  std::string_view account;         // the account's name
  std::string_view res_type;        // short resource key of the check, "ecs_disk_orphan"
  std::string_view api;             // the provider operations it calls, "ecs:DescribeDisks"
  std::string_view proxy_mode;
  std::string_view proxy_url;
};

// Where failure records go: the store of the usage event and the runtime that writes it.
struct FailureSink {
  const store::StorePool& store;
  base::Runtime& runtime;
};

// A check returning its findings alone converts to a CheckResult with nothing unjudged.
using Check = std::function<CheckResult()>;

// Runs the check; on failure (a throw, or anything unjudged, then with unjudged_text) writes
// "Scan check failed: …" to standard error and the log.
void collect_scan_result(ScanTotals& totals, const Check& check);
// Runs the check; on failure records it with record_scan_rule_failure.
void collect_scan_result_detailed(ScanTotals& totals, const Check& check, const FailureContext& context,
                                  const FailureSink& sink);

// Logs the diagnostic line and starts the detached usage-event task; never throws.
void record_scan_rule_failure(std::string_view error, const FailureContext& context, const FailureSink& sink) noexcept;

// What record_scan_rule_failure writes, without writing it: the "scan rule failed:" line and
// the compact JSON of the "app_scan_error" event's details before the usage-event fields.
struct ScanRuleFailureTrace {
  std::string line;
  std::string event_json;
};
ScanRuleFailureTrace describe_scan_rule_failure(std::string_view error, const FailureContext& context);

// Waits until every usage event started by record_scan_rule_failure has been stored or
// dropped; false when `timeout` passed first. Tests and shutdown use it instead of a sleep.
bool wait_for_scan_error_events(std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace veydrin::jobs
