#include "app/api/channel_routes.h"

#include <algorithm>

#include "app/accounts/credential_masking.h"
#include "app/api/json_body.h"
#include "app/api/route_refusal.h"
#include "app/notifications/channel_rules.h"
#include "app/notifications/channel_secrets.h"
#include "app/notifications/channel_test.h"
#include "app/store/notification_channels.h"
#include "core/json/value.h"
#include "core/text/utf8.h"

namespace veydrin::api {

namespace {

struct ApiNotificationChannelUpdateRequest {
  std::optional<std::string> name;
  std::optional<std::string> method;
  std::optional<std::string> config;
  std::optional<bool> is_active;
  std::optional<std::string> proxy_profile_id;
  std::optional<std::string> trigger_mode;
  std::optional<double> min_savings;
  std::optional<std::int64_t> min_findings;
};

struct ApiNotificationTestRequest {
  std::optional<std::string> channel_id;
  std::optional<notifications::ApiNotificationChannelCreateRequest> channel;
};

constexpr auto json_record(json::Type<ApiNotificationChannelUpdateRequest>) {
  using T = ApiNotificationChannelUpdateRequest;
  return json::record("ApiNotificationChannelUpdateRequest",
                      std::tuple{
                          json::defaulted("name", &T::name),
                          json::defaulted("method", &T::method),
                          json::defaulted("config", &T::config),
                          json::defaulted("is_active", &T::is_active),
                          json::defaulted("proxy_profile_id", &T::proxy_profile_id),
                          json::defaulted("trigger_mode", &T::trigger_mode),
                          json::defaulted("min_savings", &T::min_savings),
                          json::defaulted("min_findings", &T::min_findings),
                      });
}

constexpr auto json_record(json::Type<ApiNotificationTestRequest>) {
  using T = ApiNotificationTestRequest;
  return json::record("ApiNotificationTestRequest", std::tuple{
                                                        json::defaulted("channel_id", &T::channel_id),
                                                        json::defaulted("channel", &T::channel),
                                                    });
}

using notifications::ChannelRuleError;

// A channel as every answer shows it: `config` masked, never as stored.
NotificationChannel answered(NotificationChannel channel) {
  channel.config = accounts::mask_channel_config(channel.config);
  return channel;
}

std::optional<NotificationChannel> find_channel(std::vector<NotificationChannel> channels, std::string_view id) {
  auto found = std::find_if(channels.begin(), channels.end(), [&](const auto& c) { return c.id == id; });
  if (found == channels.end()) return std::nullopt;
  return std::move(*found);
}

// A channel rule's refusal is the request's fault (400); anything else is not claimed here.
template <class Step>
decltype(auto) rule(Step&& step) {
  try {
    return std::forward<Step>(step)();
  } catch (const ChannelRuleError& refused) {
    throw ApiRefusal(400, refused.what());
  }
}

// The stored channel with the change merged in, each member by its rule.
NotificationChannel merge_change(const NotificationChannel& stored, ApiNotificationChannelUpdateRequest& change) {
  NotificationChannel merged = stored;
  merged.method = notifications::normalize_notification_method_for_storage(change.method.value_or(stored.method));
  if (!notifications::validate_notification_method(merged.method))
    throw ApiRefusal(400, "unsupported notification method.");
  rule([&] {
    if (change.trigger_mode)
      merged.trigger_mode = notifications::normalize_channel_trigger_mode_for_storage(change.trigger_mode);
    if (change.min_savings)
      merged.min_savings = notifications::normalize_channel_min_savings_for_storage(change.min_savings);
    if (change.min_findings)
      merged.min_findings = notifications::normalize_channel_min_findings_for_storage(change.min_findings);
  });
  if (change.name && !text::is_blank(*change.name)) merged.name = std::string(text::trim(*change.name));
  if (change.config && !text::is_blank(*change.config)) merged.config = std::string(text::trim(*change.config));
  if (change.proxy_profile_id) merged.proxy_profile_id = std::move(change.proxy_profile_id);
  if (change.is_active) merged.is_active = *change.is_active;
  // A secret sent back as the answers masked it is the stored one, while the destination stays.
  return rule([&] { return notifications::restore_masked_channel_secrets(stored, std::move(merged)); });
}

}  // namespace

ApiResponse handle_api_list_notification_channels(const RouteContext& context) {
  std::vector<NotificationChannel> channels = store::list_notification_channels(open_request_store(context));
  std::transform(channels.begin(), channels.end(), channels.begin(), answered);
  return json_answer(json::to_json(channels));
}

ApiResponse handle_api_create_notification_channel(const RouteContext& context) {
  auto body = read_json_body<notifications::ApiNotificationChannelCreateRequest>(context.request);
  if (auto* refusal = std::get_if<ApiResponse>(&body)) return std::move(*refusal);
  const auto& request = std::get<notifications::ApiNotificationChannelCreateRequest>(body);
  return answer_refusals([&] {
    const NotificationChannel channel =
        rule([&] { return notifications::build_notification_channel_from_create(request); });
    store::save_notification_channel(open_request_store(context), channel);
    return json_answer(json::to_json(answered(channel)));
  });
}

ApiResponse handle_api_update_notification_channel(const RouteContext& context) {
  auto body = read_json_body<ApiNotificationChannelUpdateRequest>(context.request);
  if (auto* refusal = std::get_if<ApiResponse>(&body)) return std::move(*refusal);
  auto& change = std::get<ApiNotificationChannelUpdateRequest>(body);
  if (!change.name && !change.method && !change.config && !change.is_active && !change.proxy_profile_id &&
      !change.trigger_mode && !change.min_savings && !change.min_findings)
    return api_error(400, "At least one field must be provided for update.");
  return answer_refusals([&] {
    const store::StorePool pool = open_request_store(context);
    // The read, the merge and the write see no other change of the channel between them.
    auto connection = pool.acquire();
    store::sql::Transaction transaction(*connection, store::sql::Transaction::Mode::Immediate);
    auto stored = find_channel(store::list_notification_channels(pool, *connection), context.params["channel_id"]);
    if (!stored) throw ApiRefusal(404, "notification channel id not found");
    const NotificationChannel merged = merge_change(*stored, change);
    store::save_notification_channel(pool, *connection, merged);
    transaction.commit();
    return json_answer(json::to_json(answered(merged)));
  });
}

ApiResponse handle_api_delete_notification_channel(const RouteContext& context) {
  const std::string& id = context.params["channel_id"];
  return answer_refusals([&] {
    const store::StorePool pool = open_request_store(context);
    // Accounts that name the channel keep naming it: their assignments are the settings page's.
    refuse_failure(400, [&] { store::delete_notification_channel(pool, id); });
    return deletion_answer(id);
  });
}

ApiResponse handle_api_test_notification_channel(const RouteContext& context) {
  auto body = read_json_body<ApiNotificationTestRequest>(context.request);
  if (auto* refusal = std::get_if<ApiResponse>(&body)) return std::move(*refusal);
  const auto& request = std::get<ApiNotificationTestRequest>(body);
  return answer_refusals([&] {
    NotificationChannel channel;
    if (request.channel_id) {
      auto stored = find_channel(store::list_notification_channels(open_request_store(context)), *request.channel_id);
      if (!stored) throw ApiRefusal(404, "notification channel id not found");
      channel = std::move(*stored);
    } else if (request.channel) {
      // Only tested, never stored.
      channel = rule([&] { return notifications::build_notification_channel_from_create(*request.channel); });
    } else {
      throw ApiRefusal(400, "channel_id or channel payload is required.");
    }
    return json_answer(json::to_json(notifications::test_notification_channel(*context.state.app_handle, channel)));
  });
}

}  // namespace veydrin::api
