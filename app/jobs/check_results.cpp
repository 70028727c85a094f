#include "app/jobs/check_results.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "app/accounts/connection_failure.h"
#include "app/accounts/proxy_url.h"
#include "app/base/runtime.h"
#include "app/base/startup_log.h"
#include "app/base/summarize_error_text.h"
#include "app/base/telemetry.h"
#include "app/jobs/connectivity_failure.h"
#include "app/store/store_pool.h"
#include "core/json/value.h"

namespace veydrin::jobs {

namespace {

// Usage events in flight, so that tests and shutdown can wait for them.
struct PendingEvents {
  std::mutex mutex;
  std::condition_variable idle;
  std::size_t count = 0;

  void add() {
    std::lock_guard lock(mutex);
    ++count;
  }
  void done() {
    std::lock_guard lock(mutex);
    if (--count == 0) idle.notify_all();
  }
};

PendingEvents& pending_events() {
  static PendingEvents pending;
  return pending;
}

// Everything a failure record derives from the error and the context.
struct FailureRecord {
  std::string raw;
  ConnectivityFailure classified;
  std::string message;
  std::string proxy_endpoint;
};

FailureRecord derive(std::string_view error, const FailureContext& c) {
  FailureRecord r;
  r.raw = base::summarize_error_text(error, 1000);
  r.classified = classify_cloud_connectivity_failure(r.raw, c.proxy_mode);
  r.message =
      accounts::format_connection_failure_message(c.provider_label, r.classified.stage, r.classified.reason_code,
                                                  c.proxy_mode, std::string(c.proxy_url), r.classified.hint);
  r.proxy_endpoint = accounts::proxy_endpoint_display(c.proxy_mode, c.proxy_url);
  return r;
}

std::string failure_line(const FailureRecord& r, const FailureContext& c) {
  std::string line = "scan rule failed:";
  auto plain = [&](std::string_view key, std::string_view value) {
    line.append(" ").append(key).append("=").append(value);
  };
  // Quotes inside the quoted values stay as they are; control characters are escaped by the
  // log writer, so no value can start a line of its own.
  auto quoted = [&](std::string_view key, const std::string& value) {
    line.append(" ").append(key).append("=\"").append(value).append("\"");
  };
  plain("provider", c.provider);
  plain("account", c.account);
  plain("res_type", c.res_type);
  plain("api", c.api);
  plain("stage", r.classified.stage);
  plain("reason", r.classified.reason_code);
  plain("proxy_mode", c.proxy_mode);
  plain("proxy", r.proxy_endpoint);
  quoted("detail", base::summarize_error_text(r.classified.hint, 220));
  quoted("raw", base::summarize_error_text(r.raw, 420));
  return line;
}

// The usage event's members; the value keeps them in ascending key order.
json::Value event_meta(FailureRecord r, const FailureContext& c) {
  json::Value meta = json::Value::object();
  meta["provider"] = std::string(c.provider);
  meta["account"] = std::string(c.account);
  meta["res_type"] = std::string(c.res_type);
  meta["api"] = std::string(c.api);
  meta["stage"] = std::move(r.classified.stage);
  meta["reason_code"] = std::move(r.classified.reason_code);
  meta["proxy_mode"] = std::string(c.proxy_mode);
  meta["proxy_endpoint"] = std::move(r.proxy_endpoint);
  meta["detail"] = std::move(r.classified.hint);
  meta["raw_error"] = std::move(r.raw);
  meta["error"] = std::move(r.message);
  return meta;
}

void run_check(ScanTotals& totals, const Check& check, const std::function<void(const std::string&)>& on_failure) {
  ++totals.attempted;
  CheckResult result;
  try {
    result = check();
  } catch (...) {
    ++totals.failed;
    on_failure(base::current_exception_text());
    return;
  }
  totals.findings.insert(totals.findings.end(), std::make_move_iterator(result.found.begin()),
                         std::make_move_iterator(result.found.end()));
  if (result.unjudged.empty()) {
    ++totals.succeeded;
    return;
  }
  ++totals.failed;
  ++totals.partly_judged;
  on_failure(unjudged_text(result.unjudged));
}

}  // namespace

ScanRuleFailureTrace describe_scan_rule_failure(std::string_view error, const FailureContext& context) {
  FailureRecord r = derive(error, context);
  std::string line = failure_line(r, context);
  return {std::move(line), json::dump(event_meta(std::move(r), context))};
}

void collect_scan_result(ScanTotals& totals, const Check& check) {
  run_check(totals, check, [](const std::string& error) {
    const std::string text = base::summarize_error_text(error, 420);
    std::fprintf(stderr, "Scan check failed: %s\n", text.c_str());
    base::log_startup_event("scan check failed: " + text);
  });
}

void collect_scan_result_detailed(ScanTotals& totals, const Check& check, const FailureContext& context,
                                  const FailureSink& sink) {
  run_check(totals, check, [&](const std::string& error) { record_scan_rule_failure(error, context, sink); });
}

void record_scan_rule_failure(std::string_view error, const FailureContext& c, const FailureSink& sink) noexcept {
  try {
    FailureRecord r = derive(error, c);
    base::log_startup_event(failure_line(r, c));
    json::Value meta = event_meta(std::move(r), c);

    auto task = [store = sink.store, meta = std::move(meta)]() mutable {
      base::report_telemetry(store, "app_scan_error", std::move(meta));
      pending_events().done();
    };
    pending_events().add();
    try {
      sink.runtime.spawn_blocking(std::move(task));
    } catch (...) {
      pending_events().done();
    }
  } catch (...) {
    // A failure record must never become a failure of the scan.
  }
}

bool wait_for_scan_error_events(std::chrono::milliseconds timeout) {
  auto& pending = pending_events();
  std::unique_lock lock(pending.mutex);
  return pending.idle.wait_for(lock, timeout, [&] { return pending.count == 0; });
}

}  // namespace veydrin::jobs
