#pragma once
// The signed event a finished scan job posts to every webhook subscription that wants it:
// "scan.completed" or "scan.failed", one attempt each, in list order, through the global proxy
// route. Best effort: nothing is reported back, logged or stored.
#include <string>

#include "app/jobs/scan_jobs.h"
#include "app/store/store_pool.h"

namespace veydrin::notifications {

// The event body: compact JSON, keys in byte order; savings that are not finite are null.
std::string build_scan_webhook_body(const jobs::ScanJobOutcome& outcome, const std::string& event,
                                    std::int64_t timestamp);

// Subscriptions are read once, with their secrets in the clear, through load_api_webhooks; an
// unreadable list sends nothing. A status other than "completed" or "failed" sends nothing.
void dispatch_scan_webhooks(const store::StorePool& pool, const jobs::ScanJobOutcome& outcome);

}  // namespace veydrin::notifications
