#include "app/api/webhook_routes.h"

#include <algorithm>

#include "app/accounts/credential_masking.h"
#include "app/accounts/proxy_route.h"
#include "app/api/error_answers.h"
#include "app/api/json_body.h"
#include "app/notifications/api_webhooks.h"
#include "app/notifications/webhook_delivery.h"
#include "app/store/unix_time.h"
#include "app/store/uuid.h"
#include "core/json/value.h"
#include "core/text/utf8.h"

namespace veydrin::api {

namespace {

struct ApiWebhookCreateRequest {
  std::optional<std::string> name;
  std::string url;  // null is a wrong type (422), not a missing URL
  std::optional<std::vector<std::string>> events;
  std::optional<bool> is_active;
  std::optional<std::string> secret;
};

constexpr auto json_record(json::Type<ApiWebhookCreateRequest>) {
  using T = ApiWebhookCreateRequest;
  return json::record("ApiWebhookCreateRequest", std::tuple{
                                                     json::defaulted("name", &T::name),
                                                     json::defaulted("url", &T::url),
                                                     json::defaulted("events", &T::events),
                                                     json::defaulted("is_active", &T::is_active),
                                                     json::defaulted("secret", &T::secret),
                                                 });
}

using notifications::ApiWebhookConfig;

std::optional<std::string> trimmed_or_none(const std::optional<std::string>& value) {
  if (!value || text::trim(*value).empty()) return std::nullopt;
  return std::string(text::trim(*value));
}

// Trimmed, ASCII lower-case, blanks dropped, sorted by bytes, unique.
std::vector<std::string> normalised_events(const std::optional<std::vector<std::string>>& given) {
  std::vector<std::string> events;
  for (const std::string& entry : given.value_or(std::vector<std::string>{"scan.completed", "scan.failed"})) {
    std::string name(text::trim(entry));
    for (char& c : name) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (!name.empty()) events.push_back(std::move(name));
  }
  std::sort(events.begin(), events.end());
  events.erase(std::unique(events.begin(), events.end()), events.end());
  return events;
}

// A subscription as every answer shows it: no secret, and the receiver URL (whose path or query
// often is a secret itself) masked as a channel's URL is.
ApiWebhookConfig answer_form(ApiWebhookConfig webhook) {
  webhook = notifications::redact_api_webhook(std::move(webhook));
  webhook.url = accounts::mask_secret_value(webhook.url);
  return webhook;
}

}  // namespace

ApiResponse handle_api_list_webhooks(const RouteContext& context) {
  std::vector<ApiWebhookConfig> webhooks = notifications::load_api_webhooks(open_request_store(context));
  for (ApiWebhookConfig& webhook : webhooks) webhook = answer_form(std::move(webhook));
  return json_answer(json::to_json(webhooks));
}

ApiResponse handle_api_create_webhook(const RouteContext& context) {
  auto body = read_json_body<ApiWebhookCreateRequest>(context.request);
  if (auto* refusal = std::get_if<ApiResponse>(&body)) return std::move(*refusal);
  const auto& request = std::get<ApiWebhookCreateRequest>(body);
  const std::string url(text::trim(request.url));
  if (!url.starts_with("http://") && !url.starts_with("https://")) {
    return api_error(400, "webhook url must start with http:// or https://");
  }
  ApiWebhookConfig webhook{.id = store::new_uuid_v4(),
                           .name = trimmed_or_none(request.name).value_or("webhook"),
                           .url = url,
                           .events = normalised_events(request.events),
                           .is_active = request.is_active.value_or(true),
                           .created_at = store::unix_now(),
                           .secret = trimmed_or_none(request.secret)};
  webhook.has_secret = webhook.secret.has_value();
  notifications::change_api_webhooks(open_request_store(context),
                                     [&](std::vector<ApiWebhookConfig>& webhooks) { webhooks.push_back(webhook); });
  return json_answer(json::to_json(answer_form(std::move(webhook))));
}

ApiResponse handle_api_delete_webhook(const RouteContext& context) {
  const std::string& id = context.params["webhook_id"];
  notifications::change_api_webhooks(open_request_store(context), [&](std::vector<ApiWebhookConfig>& webhooks) {
    std::erase_if(webhooks, [&](const ApiWebhookConfig& webhook) { return webhook.id == id; });
  });
  json::Value answer = json::Value::object();
  answer["id"] = id;
  answer["status"] = "deleted";
  return json_answer(json::dump(answer));
}

ApiResponse handle_api_test_webhook(const RouteContext& context) {
  const store::StorePool pool = open_request_store(context);
  const std::vector<ApiWebhookConfig> webhooks = notifications::load_api_webhooks(pool);
  const std::string& id = context.params["webhook_id"];
  const auto found = std::find_if(webhooks.begin(), webhooks.end(), [&](const auto& w) { return w.id == id; });
  if (found == webhooks.end()) return api_error(404, "webhook id not found");

  notifications::WebhookEvent event{.event = "webhook.test", .timestamp = store::unix_now()};
  json::Value body = json::Value::object();
  body["event"] = event.event;
  body["message"] = "Veydrin webhook test";
  body["timestamp"] = event.timestamp;
  event.body = json::dump(body);
  // The route of the global proxy settings, as the deliveries after scan jobs take.
  const net::Route route = accounts::to_net_route(accounts::read_stored_proxy_settings(pool));
  net::Response received;
  try {
    received = notifications::deliver_webhook(net::HttpClient(), route, found->url, found->secret, event,
                                              context.state.webhook_time_limit);
  } catch (const net::Error& failure) {
    return api_error(400, failure.what());
  }
  json::Value answer = json::Value::object();
  answer["ok"] = received.ok();
  answer["status"] = received.status;
  return json_answer(json::dump(answer));
}

}  // namespace veydrin::api
