#pragma once
// Tells the notification channels about one finished scan: one message for the whole scan in
// the display currency, a routing and trigger decision per channel, each send through the
// channel's proxy route, the older single Slack webhook, and one "SCAN_NOTIFICATION" audit row
// with the counters and the trace. Never fails the scan: every failure is counted and traced.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/store/store_pool.h"
#include "core/env/environment.h"
#include "core/model/wasted_resource.h"

namespace veydrin::notifications {

struct ScanNotificationInput {
  std::vector<WastedResource> findings;  // as stored: handled findings already removed
  std::string scan_id;
  std::uint64_t checks_attempted = 0;
  std::uint64_t checks_succeeded = 0;
  std::uint64_t checks_failed = 0;
  // "aws_local:{profile}"..., saved account ids..., "kubernetes:local", "ai-runtime:local".
  std::vector<std::string> scanned_account_ids;
};

struct DisplayCurrency {
  std::string_view symbol;
  double rate;  // units per US dollar
};
// By the exact setting value: EUR, GBP, CNY, JPY; anything else is the dollar.
DisplayCurrency display_currency(std::string_view setting);

// The message after a scan with no savings, with the three check counts.
std::string no_waste_text(std::uint64_t attempted, std::uint64_t succeeded, std::uint64_t failed);

struct ScanNotificationCounters {
  std::uint64_t attempted = 0, delivered = 0, failed = 0, skipped = 0;
  bool operator==(const ScanNotificationCounters&) const = default;
};

// `environment` is the overlay whose proxy variables are set for each channel under the
// process-wide proxy lock.
ScanNotificationCounters dispatch_scan_notifications(const store::StorePool& pool, env::Environment& environment,
                                                     const ScanNotificationInput& input);

}  // namespace veydrin::notifications
