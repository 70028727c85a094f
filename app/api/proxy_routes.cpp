#include "app/api/proxy_routes.h"

#include "app/accounts/account_commands.h"
#include "app/accounts/proxy_check.h"
#include "app/accounts/proxy_settings.h"
#include "app/accounts/proxy_url.h"
#include "app/api/json_body.h"
#include "app/api/route_refusal.h"
#include "app/store/proxy_profiles.h"
#include "app/store_commands/proxy_profile_commands.h"
#include "core/json/value.h"
#include "core/text/utf8.h"

namespace veydrin::api {

namespace {

struct ApiProxyCreateRequest {
  std::string name;
  std::string protocol;
  std::string host;
  std::int64_t port = 0;
  std::optional<std::string> auth_username;
  std::optional<std::string> auth_password;
};

struct ApiProxyUpdateRequest {
  std::optional<std::string> name;
  std::optional<std::string> protocol;
  std::optional<std::string> host;
  std::optional<std::int64_t> port;
  std::optional<std::string> auth_username;
  std::optional<std::string> auth_password;
};

struct ApiProxyTestRequest {
  std::optional<std::string> proxy_mode;
  std::optional<std::string> proxy_url;
  std::optional<std::string> proxy_profile_id;
};

constexpr auto json_record(json::Type<ApiProxyCreateRequest>) {
  using T = ApiProxyCreateRequest;
  return json::record("ApiProxyCreateRequest", std::tuple{
                                                   json::required("name", &T::name),
                                                   json::required("protocol", &T::protocol),
                                                   json::required("host", &T::host),
                                                   json::required("port", &T::port),
                                                   json::optional("auth_username", &T::auth_username),
                                                   json::optional("auth_password", &T::auth_password),
                                               });
}

constexpr auto json_record(json::Type<ApiProxyUpdateRequest>) {
  using T = ApiProxyUpdateRequest;
  return json::record("ApiProxyUpdateRequest", std::tuple{
                                                   json::defaulted("name", &T::name),
                                                   json::defaulted("protocol", &T::protocol),
                                                   json::defaulted("host", &T::host),
                                                   json::defaulted("port", &T::port),
                                                   json::defaulted("auth_username", &T::auth_username),
                                                   json::defaulted("auth_password", &T::auth_password),
                                               });
}

constexpr auto json_record(json::Type<ApiProxyTestRequest>) {
  using T = ApiProxyTestRequest;
  return json::record("ApiProxyTestRequest", std::tuple{
                                                 json::defaulted("proxy_mode", &T::proxy_mode),
                                                 json::defaulted("proxy_url", &T::proxy_url),
                                                 json::defaulted("proxy_profile_id", &T::proxy_profile_id),
                                             });
}

std::optional<std::string> trimmed_text(const std::optional<std::string>& value) {
  if (!value || text::is_blank(*value)) return std::nullopt;
  return std::string(text::trim(*value));
}

ApiResponse proxy_answer(store::ProxyProfile profile) {
  return json_answer(json::to_json(store_commands::proxy_profile_listing(std::move(profile))));
}

ApiResponse reloaded_answer(const store::StorePool& pool, std::string_view id, std::string_view missing) {
  auto profile = store::get_proxy_profile(pool, id);
  if (!profile) throw ApiRefusal(500, std::string(missing));
  return proxy_answer(std::move(*profile));
}

}  // namespace

ApiResponse handle_api_list_proxies(const RouteContext& context) {
  std::vector<store_commands::ProxyProfileListing> records;
  for (store::ProxyProfile& profile : store::list_proxy_profiles(open_request_store(context)))
    records.push_back(store_commands::proxy_profile_listing(std::move(profile)));
  return json_answer(json::to_json(records));
}

ApiResponse handle_api_get_proxy(const RouteContext& context) {
  auto profile = store::get_proxy_profile(open_request_store(context), context.params["proxy_id"]);
  if (!profile) return api_error(404, "proxy id not found");
  return proxy_answer(std::move(*profile));
}

ApiResponse handle_api_create_proxy(const RouteContext& context) {
  auto body = read_json_body<ApiProxyCreateRequest>(context.request);
  if (auto* refusal = std::get_if<ApiResponse>(&body)) return std::move(*refusal);
  auto& request = std::get<ApiProxyCreateRequest>(body);
  return answer_refusals([&] {
    const std::string id = refuse_failure(400, [&] {
      return accounts::save_proxy_profile_body(*context.state.app_handle, std::nullopt, std::move(request.name),
                                               std::move(request.protocol), std::move(request.host), request.port,
                                               std::move(request.auth_username), std::move(request.auth_password));
    });
    return reloaded_answer(open_request_store(context), id, "created proxy profile could not be reloaded");
  });
}

ApiResponse handle_api_update_proxy(const RouteContext& context) {
  auto body = read_json_body<ApiProxyUpdateRequest>(context.request);
  if (auto* refusal = std::get_if<ApiResponse>(&body)) return std::move(*refusal);
  auto& request = std::get<ApiProxyUpdateRequest>(body);
  if (!request.name && !request.protocol && !request.host && !request.port && !request.auth_username &&
      !request.auth_password)
    return api_error(400, "At least one field must be provided for update.");
  const std::string& id = context.params["proxy_id"];
  return answer_refusals([&] {
    const store::StorePool pool = open_request_store(context);
    {
      // The read, the merge and the write see no other change of the profile between them.
      auto connection = pool.acquire();
      store::sql::Transaction transaction(*connection, store::sql::Transaction::Mode::Immediate);
      auto stored = store::get_proxy_profile(pool, *connection, id);
      if (!stored) throw ApiRefusal(404, "proxy id not found");
      // A password not given stays stored only while the endpoint and user stay the same: the
      // save's own rule, so an edit never sends the stored password to another listener.
      accounts::ProxyProfileInput merged{.id = id,
                                         .name = request.name.value_or(stored->name),
                                         .protocol = request.protocol.value_or(stored->protocol),
                                         .host = request.host.value_or(stored->host),
                                         .port = request.port.value_or(stored->port),
                                         .auth_username = trimmed_text(request.auth_username),
                                         .auth_password = trimmed_text(request.auth_password)};
      if (!merged.auth_username) merged.auth_username = stored->auth_username;
      refuse_failure(400, [&] {
        accounts::save_proxy_profile(pool, *connection, merged);
        transaction.commit();
      });
    }
    return reloaded_answer(pool, id, "updated proxy profile could not be reloaded");
  });
}

ApiResponse handle_api_delete_proxy(const RouteContext& context) {
  const std::string& id = context.params["proxy_id"];
  return answer_refusals([&] {
    // Clears the profile from every account and channel that used it, in the same transaction.
    refuse_failure(400, [&] { store_commands::delete_proxy_profile_body(*context.state.app_handle, id); });
    return deletion_answer(id);
  });
}

ApiResponse handle_api_test_proxy(const RouteContext& context) {
  auto body = read_json_body<ApiProxyTestRequest>(context.request);
  if (auto* refusal = std::get_if<ApiResponse>(&body)) return std::move(*refusal);
  const auto& request = std::get<ApiProxyTestRequest>(body);
  std::string mode = accounts::normalize_proxy_mode(request.proxy_mode.value_or(""));
  std::string url(text::trim(request.proxy_url.value_or("")));
  if (request.proxy_profile_id) {
    auto profile = store::get_proxy_profile(open_request_store(context), *request.proxy_profile_id);
    if (!profile) return api_error(404, "proxy profile id not found");
    mode = "custom";
    url = accounts::compose_proxy_url_from_parts(profile->protocol, profile->host, profile->port,
                                                 profile->auth_username, profile->auth_password);
  }
  if (mode == "custom" && url.empty()) return api_error(400, "proxy_url is required when proxy_mode=custom.");

  json::Value answer = json::Value::object();
  try {
    // The probe carries its proxy in its own client: no store (a masked password in the URL is
    // not looked up), no lock, no change of the environment.
    answer["message"] = accounts::test_proxy_connection(nullptr, mode, url, context.state.proxy_test);
    answer["ok"] = true;
  } catch (const std::exception& failure) {
    answer["message"] = failure.what();
    answer["ok"] = false;
  }
  answer["proxy_endpoint"] = url.empty() ? std::string("-") : accounts::mask_proxy_url(url);
  answer["proxy_mode"] = mode;
  return json_answer(json::dump(answer));
}

}  // namespace veydrin::api
