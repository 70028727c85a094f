#include "app/notifications/scan_webhooks.h"

#include <cmath>

#include "app/accounts/proxy_route.h"
#include "app/notifications/api_webhooks.h"
#include "app/notifications/webhook_delivery.h"
#include "app/store/unix_time.h"
#include "core/json/value.h"
#include "core/notify/notify_transport.h"
#include "core/text/utf8.h"

namespace veydrin::notifications {

std::string build_scan_webhook_body(const jobs::ScanJobOutcome& outcome, const std::string& event,
                                    std::int64_t timestamp) {
  json::Value body = json::Value::object();
  body["error"] = outcome.error ? json::Value(*outcome.error) : json::Value(nullptr);
  const auto& savings = outcome.estimated_monthly_savings;
  body["estimated_monthly_savings"] = savings && std::isfinite(*savings) ? json::Value(*savings) : json::Value(nullptr);
  body["event"] = event;
  body["resources_found"] = outcome.resources_found ? json::Value(*outcome.resources_found) : json::Value(nullptr);
  body["scan_id"] = outcome.scan_id;
  body["status"] = outcome.status;
  body["timestamp"] = timestamp;
  return json::dump(body);
}

void dispatch_scan_webhooks(const store::StorePool& pool, const jobs::ScanJobOutcome& outcome) {
  std::vector<ApiWebhookConfig> webhooks;
  try {
    webhooks = load_api_webhooks(pool);
  } catch (const std::exception&) {
    return;
  }
  if (webhooks.empty()) return;
  std::string event_name;
  if (outcome.status == "completed") {
    event_name = "scan.completed";
  } else if (outcome.status == "failed") {
    event_name = "scan.failed";
  } else {
    return;
  }
  WebhookEvent event{.event = event_name, .timestamp = store::unix_now()};
  event.body = build_scan_webhook_body(outcome, event_name, event.timestamp);
  const notify::NotifyTransport transport = notify::notify_transport();
  const net::HttpClient client(net::ClientOptions{transport.extra_ca_file});
  // The global proxy settings, taken explicitly: never the route another task put in force.
  const net::Route route = accounts::to_net_route(accounts::read_stored_proxy_settings(pool));
  for (const ApiWebhookConfig& webhook : webhooks) {
    if (!webhook.is_active) continue;
    if (!webhook.events.empty()) {
      bool wanted = false;
      for (const std::string& name : webhook.events)
        wanted = wanted || text::equals_ignore_ascii_case(name, event_name);
      if (!wanted) continue;
    }
    try {
      deliver_webhook(client, route, webhook.url, webhook.secret, event, transport.webhook_limit);
    } catch (const std::exception&) {
      // One subscriber's failure never stops the others.
    }
  }
}

}  // namespace veydrin::notifications
