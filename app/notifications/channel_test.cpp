/*
 * Runs one channel test from start to finish and turns whichever way it ended into a single
 * diagnostics record. A ChannelTest gathers the trace and the proxy facts as they become known,
 * and an Outcome carries the verdict until record() joins the two. The store is opened first,
 * because the proxy route and the stored secrets are both read from it. Then the route is
 * resolved, the environment guard applied, the secrets restored, a custom proxy prechecked, the
 * target probed and the message sent. Failures in the guarded steps become an Outcome, so they
 * share one exit that writes the audit row.
 */
#include "app/notifications/channel_test.h"

#include "app/accounts/proxy_check.h"
#include "app/accounts/proxy_environment.h"
#include "app/accounts/proxy_route.h"
#include "app/accounts/proxy_url.h"
#include "app/base/startup_log.h"
#include "app/base/store_access.h"
#include "app/base/telemetry.h"
#include "app/jobs/scan_selection.h"
#include "app/notifications/channel_rules.h"
#include "app/notifications/channel_secrets.h"
#include "app/notifications/failure_classification.h"
#include "app/notifications/notification_trace.h"
#include "app/notifications/probe_targets.h"
#include "app/notifications/report_email.h"
#include "app/store/unix_time.h"
#include "app/store_commands/audit_log_commands.h"
#include "core/notify/channel_senders.h"
#include "core/notify/socks5_probe.h"
#include "core/text/utf8.h"

namespace veydrin::notifications {
namespace {

// The verdict of one path through the test. send_test returns it, and the precheck throws it to
// leave the main sequence early, although it is not a std::exception.
struct Outcome {
  bool ok = false;
  std::string stage, reason_code, message;
  std::optional<std::uint16_t> http_status;
};

// Turns an error text into a failed Outcome. The list is positional: Outcome has message before
// http_status, while the classification struct has them the other way round, so reordering either
// struct needs care here.
Outcome classified(std::string_view error, std::string_view proxy_mode) {
  auto c = classify_notification_test_failure(error, proxy_mode);
  return {false, std::move(c.stage), std::move(c.reason_code), std::move(c.message), c.http_status};
}

// The test's values and the record built from them at the end of the path taken.
struct ChannelTest {
  // A reference, not a copy: the caller's channel has to outlive the test. It stays the channel as
  // submitted, without the restored secrets.
  const NotificationChannel& channel;
  NotificationTrace trace;
  std::int64_t tested_at = store::unix_now();
  // The mode reported when the test ends before a route is resolved, as it does when the store
  // cannot be opened.
  std::string proxy_mode = "none";
  std::optional<std::string> proxy_profile_id;
  std::optional<std::string> proxy_scheme;
  std::optional<std::string> proxy_url_masked;

  // Takes a snapshot of the values gathered so far, so it is called last on each path: trace lines
  // pushed afterwards would not be in the record, and the duration stops here.
  NotificationTestDiagnostics record(Outcome outcome) {
    NotificationTestDiagnostics d;
    d.ok = outcome.ok;
    d.channel_name = channel.name;
    d.channel_method = channel.method;
    d.app_version = std::string(base::app_version);
    d.proxy_mode = proxy_mode;
    d.proxy_profile_id = proxy_profile_id;
    d.proxy_scheme = proxy_scheme;
    d.proxy_url_masked = proxy_url_masked;
    d.stage = std::move(outcome.stage);
    d.reason_code = std::move(outcome.reason_code);
    d.message = std::move(outcome.message);
    d.http_status = outcome.http_status;
    d.duration_ms = trace.elapsed_ms();
    d.tested_at = tested_at;
    d.trace = trace.lines();
    return d;
  }
};

// Probes are diagnostics only: their outcome goes to the trace and the test goes on.
void run_probes(ChannelTest& test, const NotificationChannel& channel, const accounts::ProxyRoute& route,
                const std::optional<std::string>& effective_proxy, const net::Route& net_route) {
  const auto probe_url = extract_notification_probe_url(channel);
  // A channel with no address to probe, such as one whose config has no "url" text, skips both
  // probes and goes straight to sending.
  if (!probe_url) return;
  const std::string origin = render_probe_origin(*probe_url);
  const auto target = extract_probe_host_port(*probe_url);
  const auto& scheme = test.proxy_scheme;
  // The tunnel probe speaks SOCKS5, so it runs only for a custom proxy with one of the two SOCKS5
  // schemes and a target with a host. Other proxies get only the origin probe below.
  if (target && scheme && route.mode == "custom" && (*scheme == "socks5h" || *scheme == "socks5")) {
    test.trace.push("running SOCKS tunnel probe: scheme=" + *scheme + " target=" + target->first + ":" +
                    std::to_string(target->second));
    // Each probe has its own try block, so a failed tunnel still lets the origin probe run and
    // both results appear in the trace.
    try {
      notify::socks5_tunnel_probe(effective_proxy.value_or(""), target->first, target->second);
      test.trace.push("SOCKS tunnel probe succeeded");
    } catch (const std::exception& failure) {
      test.trace.push(std::string("SOCKS tunnel probe failed: ") + failure.what());
    }
  }
  test.trace.push("probing target origin reachability: " + origin);
  try {
    // Uses the same net_route as the real send, so the answer describes the path the message will
    // take. A returned status is only traced, whatever its value.
    const auto status = notify::probe_notification_target(*probe_url, net_route);
    test.trace.push("target origin probe responded with HTTP " + std::to_string(status));
  } catch (const std::exception& failure) {
    test.trace.push(std::string("target origin probe failed: ") + failure.what());
  }
}

// Failures of the send itself are classified and returned here rather than thrown. proxy_mode is
// needed for that, because the same error text can blame the proxy or the target depending on the
// mode.
Outcome send_test(ChannelTest& test, const NotificationChannel& channel, const std::string& proxy_mode,
                  const net::Route& net_route) {
  test.trace.push("sending notification payload with configured proxy route");
  if (text::equals_ignore_ascii_case(channel.method, "email")) {
    const auto recipients = parse_notification_channel_email_recipients(channel.config);
    // Checked here so that an empty list gets its own validation reason instead of the general
    // error the report sender would throw for it.
    if (recipients.empty()) {
      test.trace.push("email notification test aborted: no valid recipients parsed from config");
      return {false, "validation", "missing_email_recipients",
              "Email channel requires at least one valid recipient address.", std::nullopt};
    }
    const std::string count = std::to_string(recipients.size());
    test.trace.push("email notification test dispatch start: recipients=" + count);
    try {
      // The test mail is an ordinary scan report with no findings and a made-up scan id: with
      // tested_at 1700000000 the id is "notification-test-1700000000" and the report counts 0
      // findings.
      send_scan_report_email(recipients, "notification-test-" + std::to_string(test.tested_at), {}, net_route);
      test.trace.push("email notification test dispatch accepted");
      // The report sender returns no status, so http_status stays empty even on success.
      return {true, "delivered", "ok", "Email notification request accepted for " + count + " recipient(s).",
              std::nullopt};
    } catch (const std::exception& failure) {
      Outcome outcome = classified(failure.what(), proxy_mode);
      test.trace.push("email notification test failed: stage=" + outcome.stage + " reason=" + outcome.reason_code +
                      " raw=" + jobs::compact_scan_error(failure.what()));
      return outcome;
    }
  }
  // The method is changed on a copy handed to the sender. The diagnostics and the audit row still
  // show the method the channel was submitted with.
  NotificationChannel copy = channel;
  if (text::equals_ignore_ascii_case(copy.method, "custom")) {
    copy.method = "webhook";
    test.trace.push("notification test method alias normalized: custom->webhook");
  }
  try {
    const auto status = notify::send_notification_with_proxy(copy, kTestMessage, net_route);
    test.trace.push("delivery completed with HTTP " + std::to_string(status));
    return {true, "delivered", "ok", "Notification accepted by remote endpoint (HTTP " + std::to_string(status) + ").",
            status};
  } catch (const std::exception& failure) {
    Outcome outcome = classified(failure.what(), proxy_mode);
    test.trace.push("delivery failed: stage=" + outcome.stage + " reason=" + outcome.reason_code +
                    " raw=" + failure.what());
    return outcome;
  }
}

}  // namespace

NotificationTestDiagnostics test_notification_channel(const NotificationChannel& channel,
                                                      const std::filesystem::path& db_path,
                                                      env::Environment& environment) {
  // Constructing this starts the trace clock and stamps tested_at, so the time spent opening the
  // store counts towards the duration.
  ChannelTest test{.channel = channel};
  test.trace.push("notification test started: method=" + channel.method + " channel=" + channel.name +
                  " app_version=" + std::string(base::app_version) + " diag_build=notif_trace_v1");
  std::optional<store::StorePool> pool;
  // Without a store there is nowhere to write an audit row, so this path copies the verdict and
  // each trace line to the start-up log and returns before any sending.
  try {
    pool.emplace(base::open_store(db_path));
  } catch (const std::exception& failure) {
    auto record = test.record({false, "internal", "db_init_failed",
                               std::string("Failed to initialize local database: ") + failure.what(), std::nullopt});
    const std::string name = base::quote_log_value(channel.name);
    base::log_startup_event("Notification test failed before DB init: channel_name=\"" + name +
                            "\" method=" + channel.method + " stage=" + record.stage + " reason=" + record.reason_code +
                            " message=\"" + base::quote_log_value(record.message) + "\"");
    for (const auto& line : record.trace)
      base::log_startup_event("Notification test trace: channel_name=\"" + name + "\" " + line);
    return record;
  }
  test.trace.push("local database initialized");

  accounts::ProxyRoute route;
  // Holds the read error until the guarded block below can throw it. That way the failure passes
  // through the same classification, record and audit as the others, with the proxy fields already
  // filled in.
  std::optional<std::string> unreadable_profile;
  try {
    route = accounts::resolve_proxy_runtime(*pool, channel.proxy_profile_id);
  } catch (const std::exception& failure) {
    // The chosen proxy cannot be read: the test fails rather than go around it.
    route = {"custom", ""};
    unreadable_profile = failure.what();
  }
  if (route.mode == "custom") route.url = accounts::normalize_custom_proxy_url(route.url);
  test.proxy_mode = route.mode;
  test.proxy_profile_id = channel.proxy_profile_id;
  test.proxy_scheme = accounts::proxy_scheme_from_url(route.url);
  // Custom mode alone is not enough: with a blank URL there is no precheck, no masked URL in the
  // record and no effective proxy.
  const bool custom_url = route.mode == "custom" && !text::is_blank(route.url);
  test.trace.push("proxy resolved: mode=" + route.mode +
                  " profile=" + channel.proxy_profile_id.value_or(std::string(accounts::kGlobalProxyChoice)) +
                  " endpoint=" + (text::is_blank(route.url) ? "-" : accounts::mask_proxy_url(route.url)) +
                  " scheme=" + test.proxy_scheme.value_or("-"));

  Outcome outcome;
  {
    // The guard lives to the end of this block, so the precheck, the probes, the send and the
    // audit write all happen while it is held. Moving any request outside the block would run it
    // without the guard.
    const auto guard = accounts::apply_proxy_env_with_guard(environment, route.mode, route.url);
    test.trace.push("proxy environment guard applied");
    if (custom_url) test.proxy_url_masked = accounts::mask_proxy_url(route.url);
    const std::optional<std::string> effective_proxy = custom_url ? std::optional(route.url) : std::nullopt;
    const net::Route net_route = accounts::to_net_route(route);
    // Restored secrets go into this copy only, which is what the probes and the sender use.
    NotificationChannel tested = channel;
    try {
      // Thrown before anything is contacted. The mode is "custom" by now and the text contains
      // "proxy", so it is classified as proxy_connect_failed unless the appended detail matches an
      // earlier rule.
      if (unreadable_profile) throw notify::NotifyError("proxy profile cannot be read: " + *unreadable_profile);
      tested = restore_masked_channel_secrets(*pool, channel);
      if (custom_url) {
        test.trace.push("prechecking proxy TCP reachability");
        try {
          accounts::precheck_proxy_connectivity(route.url);
        } catch (const std::exception& failure) {
          test.trace.push(std::string("proxy precheck failed: ") + failure.what());
          // Skips the text classification, since the stage is already known. An Outcome thrown
          // from this handler goes to the outer try block, where the catch for Outcome picks it
          // up.
          throw Outcome{false, "proxy_connect", "proxy_unreachable", failure.what(), std::nullopt};
        }
        test.trace.push("proxy precheck passed");
      }
      test.trace.push("effective proxy for request: " +
                      (effective_proxy ? accounts::mask_proxy_url(*effective_proxy) : std::string("-")));
      run_probes(test, tested, route, effective_proxy, net_route);
      outcome = send_test(test, tested, route.mode, net_route);
    } catch (Outcome& ended) {
      outcome = std::move(ended);
    } catch (const ChannelRuleError& refused) {
      test.trace.push(std::string("notification test aborted: ") + refused.what());
      outcome = {false, "validation", "secret_reentry_required", refused.what(), std::nullopt};
    } catch (const std::exception& failure) {
      test.trace.push(std::string("notification test aborted: ") + failure.what());
      outcome = classified(failure.what(), route.mode);
    }
    auto record = test.record(std::move(outcome));
    // The audit gets the caller's channel, not the copy with the restored secrets.
    store_commands::record_notification_test_audit(*pool, channel, record);
    return record;
  }
}

NotificationTestDiagnostics test_notification_channel(const base::AppHandle& app, const NotificationChannel& channel) {
  // The db path comes from the application state; the environment is the process-wide one, so the
  // guard acts on state shared with the rest of the program.
  return test_notification_channel(channel, app.state()->db_path, env::process_environment());
}

}  // namespace veydrin::notifications
