#include "app/notifications/scan_dispatch.h"

#include "app/accounts/proxy_environment.h"
#include "app/accounts/proxy_route.h"
#include "app/accounts/proxy_url.h"
#include "app/base/startup_log.h"
#include "app/jobs/scan_selection.h"
#include "app/notifications/channel_routing.h"
#include "app/notifications/channel_rules.h"
#include "app/notifications/failure_classification.h"
#include "app/notifications/notification_trace.h"
#include "app/notifications/report_email.h"
#include "app/store/audit_log.h"
#include "app/store/notification_channels.h"
#include "app/store/settings.h"
#include "core/json/number_format.h"
#include "core/notify/channel_senders.h"
#include "core/text/utf8.h"

namespace veydrin::notifications {
namespace {

constexpr double kEpsilon = 2.220446049250313e-16;
constexpr std::size_t kSummaryLimit = 48;

std::string money(double value) { return json::format_fixed(value, 2); }

std::string thresholds_text(const NotificationChannel& channel) {
  return "min_savings=" + money(channel.min_savings.value_or(0)) +
         " min_findings=" + std::to_string(channel.min_findings.value_or(0));
}

// Sends to one channel the dispatch decided on, under the channel's proxy guard.
void dispatch_channel(const store::StorePool& pool, env::Environment& environment, const NotificationChannel& channel,
                      const std::string& label, const std::string& mode, const std::string& message,
                      const ScanNotificationInput& input, NotificationTrace& trace,
                      ScanNotificationCounters& counters) {
  std::string proxy_mode = "none";
  auto failed = [&](std::string_view error) {
    counters.failed += 1;
    const auto classified = classify_notification_test_failure(error, proxy_mode);
    trace.push("channel failed: " + label + " stage=" + classified.stage + " reason=" + classified.reason_code +
               " http=" + (classified.http_status ? std::to_string(*classified.http_status) : "-") +
               " raw=" + jobs::compact_scan_error(error));
  };
  accounts::ProxyRoute route;
  try {
    route = accounts::resolve_proxy_runtime(pool, channel.proxy_profile_id);
  } catch (const std::exception& failure) {
    // A chosen proxy that cannot be read: nothing goes around it.
    trace.push("channel dispatch start: " + label + " mode=" + mode + " " + thresholds_text(channel) +
               " proxy_mode=custom proxy=-");
    proxy_mode = "custom";
    failed(failure.what());
    return;
  }
  proxy_mode = route.mode;
  if (route.mode == "custom") route.url = accounts::normalize_custom_proxy_url(route.url);
  const bool custom_url = route.mode == "custom" && !text::is_blank(route.url);
  trace.push("channel dispatch start: " + label + " mode=" + mode + " " + thresholds_text(channel) +
             " proxy_mode=" + route.mode + " proxy=" + (custom_url ? accounts::mask_proxy_url(route.url) : "-"));
  const auto guard = accounts::apply_proxy_env_with_guard(environment, route.mode, route.url);
  const net::Route net_route = accounts::to_net_route(route);

  if (text::equals_ignore_ascii_case(channel.method, "email")) {
    const auto recipients = parse_notification_channel_email_recipients(channel.config);
    if (recipients.empty()) {
      counters.skipped += 1;
      trace.push("channel skipped (email recipients missing): " + label);
      return;
    }
    const std::string count = std::to_string(recipients.size());
    trace.push("channel dispatch via email report API: " + label + " recipients=" + count);
    try {
      send_scan_report_email(recipients, input.scan_id, input.findings, net_route);
      counters.delivered += 1;
      trace.push("channel delivered via email report API: " + label + " recipients=" + count);
    } catch (const std::exception& failure) {
      failed(failure.what());
    }
    return;
  }
  NotificationChannel copy = channel;
  if (text::equals_ignore_ascii_case(copy.method, "custom")) {
    copy.method = "webhook";
    trace.push("channel method alias normalized: " + label + " custom->webhook");
  }
  try {
    const auto status = notify::send_notification_with_proxy(copy, message, net_route);
    counters.delivered += 1;
    trace.push("channel delivered: " + label + " http=" + std::to_string(status));
  } catch (const std::exception& failure) {
    failed(failure.what());
  }
}

}  // namespace

DisplayCurrency display_currency(std::string_view setting) {
  if (setting == "EUR") return {"\u20AC", 0.92};
  if (setting == "GBP") return {"\u00A3", 0.79};
  if (setting == "CNY") return {"\u00A5", 7.2};
  if (setting == "JPY") return {"\u00A5", 150.0};
  return {"$", 1.0};
}

std::string no_waste_text(std::uint64_t attempted, std::uint64_t succeeded, std::uint64_t failed) {
  return "\u2705 *Scan Completed* \n\nVeydrin finished the scan and found *no actionable waste* in this run.\n\n"
         "Checks: *" +
         std::to_string(attempted) + " attempted / " + std::to_string(succeeded) + " succeeded / " +
         std::to_string(failed) + " failed*.";
}

ScanNotificationCounters dispatch_scan_notifications(const store::StorePool& pool, env::Environment& environment,
                                                     const ScanNotificationInput& input) {
  NotificationTrace trace;
  ScanNotificationCounters counters;
  double total = 0;
  for (const auto& finding : input.findings) total += finding.estimated_monthly_cost;
  const auto findings = static_cast<std::int64_t>(input.findings.size());
  trace.push("scan notification evaluation started: channel_policies=true total_savings=" + money(total) +
             " findings=" + std::to_string(findings));

  std::string currency_setting;
  try {
    currency_setting = store::get_setting(pool, "currency");
  } catch (const std::exception&) {
    currency_setting = "USD";
  }
  const DisplayCurrency currency = display_currency(currency_setting);
  const double normalized = total * currency.rate;
  const std::string message = total > 0
                                  ? notify::waste_summary_text(input.findings.size(), currency.symbol, normalized)
                                  : no_waste_text(input.checks_attempted, input.checks_succeeded, input.checks_failed);
  trace.push("notification payload prepared: channel_policies=true currency=" + currency_setting +
             " normalized_savings=" + money(normalized));

  const ChannelRoutingPlan plan =
      build_channel_routing_plan(input.scanned_account_ids, load_account_notification_assignments(pool));
  const std::string scanned = std::to_string(input.scanned_account_ids.size());
  const std::string routed = std::to_string(plan.routed_channel_ids.size());
  trace.push("account notification routing resolved: scanned_accounts=" + scanned +
             " strict_routing=" + (plan.strict_routing ? "true" : "false") + " routed_channel_count=" + routed);

  std::vector<NotificationChannel> channels;
  bool loaded = false;
  try {
    channels = store::list_notification_channels(pool);
    loaded = true;
  } catch (const std::exception& failure) {
    counters.failed += 1;
    trace.push("failed to load notification channels: " + jobs::compact_scan_error(failure.what()));
  }
  if (loaded) trace.push("loaded notification channels: " + std::to_string(channels.size()));

  for (const NotificationChannel& channel : channels) {
    const std::string label = channel.name + " (" + channel.method + ")";
    const ChannelDispatchDecision decision = evaluate_channel_dispatch(channel, plan, total, findings);
    if (!decision.send) {
      counters.skipped += 1;
      switch (decision.reason) {
        case SkipReason::inactive:
          trace.push("channel skipped (inactive): " + label);
          break;
        case SkipReason::account_routing:
          trace.push("channel skipped (account routing): " + label + " scanned_accounts=" + scanned +
                     " routed_channel_count=" + routed);
          break;
        case SkipReason::trigger_policy: {
          const std::string_view stored = channel.trigger_mode ? text::trim(*channel.trigger_mode) : "";
          trace.push("channel skipped (trigger policy): " + label +
                     " channel_mode=" + std::string(stored.empty() ? "scan_complete" : stored) +
                     " effective_mode=" + resolve_effective_notification_trigger_mode(channel.trigger_mode) +
                     " total_savings=" + money(total));
          break;
        }
        case SkipReason::threshold:
          trace.push("channel skipped (threshold): " + label + " total_savings=" + money(total) +
                     " findings=" + std::to_string(findings) + " " + thresholds_text(channel));
          break;
      }
      continue;
    }
    const bool has_threshold = channel.min_savings.value_or(0) > kEpsilon || channel.min_findings.value_or(0) >= 1;
    if (decision.effective_mode != "waste_only" && has_threshold)
      trace.push("channel threshold bypassed (mode=" + decision.effective_mode + "): " + label + " " +
                 thresholds_text(channel));
    counters.attempted += 1;
    dispatch_channel(pool, environment, channel, label, decision.effective_mode, message, input, trace, counters);
  }

  if (!(total > 0)) {
    trace.push("legacy slack webhook skipped: zero-waste summary uses channel-based notifications only");
  } else {
    try {
      const std::string webhook = store::get_setting(pool, "slack_webhook");
      if (webhook.empty()) {
        trace.push("legacy slack webhook skipped: empty webhook");
      } else {
        trace.push("legacy slack webhook dispatch start");
        try {
          // The global proxy settings, taken explicitly: never the route of another task.
          const net::Route route = accounts::to_net_route(accounts::read_stored_proxy_settings(pool));
          notify::send_slack_notification(webhook, input.findings.size(), currency.symbol, normalized, route);
          trace.push("legacy slack webhook delivered");
        } catch (const std::exception& failure) {
          trace.push("legacy slack webhook failed: " + jobs::compact_scan_error(failure.what()));
        }
      }
    } catch (const std::exception& failure) {
      trace.push("legacy slack webhook lookup failed: " + jobs::compact_scan_error(failure.what()));
    }
  }

  const std::string counts =
      "attempted=" + std::to_string(counters.attempted) + " delivered=" + std::to_string(counters.delivered) +
      " failed=" + std::to_string(counters.failed) + " skipped=" + std::to_string(counters.skipped);
  trace.push("scan notification summary: " + counts);
  const std::string summary =
      "\"" + base::quote_log_value(summarize_trace_entries(trace.lines(), kSummaryLimit)) + "\"";
  try {
    store::record_audit_log(pool, "SCAN_NOTIFICATION", "System",
                            "Scan notification diagnostics: " + counts + " trace=" + summary);
  } catch (const std::exception&) {
  }
  base::log_startup_event("scan notification diagnostics: " + counts + " trace=" + summary);
  return counters;
}

}  // namespace veydrin::notifications
