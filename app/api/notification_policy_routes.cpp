#include "app/api/notification_policy_routes.h"

#include "app/api/json_body.h"
#include "app/store/settings.h"
#include "core/json/value.h"
#include "core/text/utf8.h"

namespace veydrin::api {

namespace {

struct ApiNotificationPolicyPatchRequest {
  std::optional<std::string> notification_trigger_mode;
};

constexpr auto json_record(json::Type<ApiNotificationPolicyPatchRequest>) {
  using T = ApiNotificationPolicyPatchRequest;
  return json::record("ApiNotificationPolicyPatchRequest",
                      std::tuple{json::defaulted("notification_trigger_mode", &T::notification_trigger_mode)});
}

constexpr std::string_view trigger_key = "notification_trigger_mode";

ApiResponse policy_answer(std::string_view mode) {
  json::Value answer = json::Value::object();
  answer[std::string(trigger_key)] = mode;
  return json_answer(json::dump(answer));
}

}  // namespace

ApiResponse handle_api_get_notification_policy(const RouteContext& context) {
  const store::StorePool pool = open_request_store(context);
  std::string mode;
  try {
    mode = store::get_setting(pool, trigger_key);  // answered as stored, even unchecked text
  } catch (const std::exception&) {
    mode = "waste_only";
  }
  return policy_answer(mode);
}

ApiResponse handle_api_patch_notification_policy(const RouteContext& context) {
  auto body = read_json_body<ApiNotificationPolicyPatchRequest>(context.request);
  if (auto* refusal = std::get_if<ApiResponse>(&body)) return std::move(*refusal);
  const auto& request = std::get<ApiNotificationPolicyPatchRequest>(body);
  if (!request.notification_trigger_mode) return api_error(400, "notification_trigger_mode is required.");
  const std::string mode = text::to_lower_ascii(text::trim(*request.notification_trigger_mode));
  if (mode != "scan_complete" && mode != "waste_only")
    return api_error(400, "notification_trigger_mode must be scan_complete or waste_only.");
  store::save_setting(open_request_store(context), trigger_key, mode);
  return policy_answer(mode);
}

}  // namespace veydrin::api
