#include "app/api/cloud_account_routes.h"

#include "app/accounts/account_commands.h"
#include "app/accounts/credential_masking.h"
#include "app/api/json_body.h"
#include "app/api/route_refusal.h"
#include "app/store/cloud_profiles.h"
#include "app/store/unix_time.h"
#include "app/store/uuid.h"
#include "core/json/value.h"
#include "core/text/utf8.h"

namespace veydrin::api {

namespace {

struct ApiAccountSummary {
  std::string id;
  std::string provider;
  std::string name;
};

// One account as the API shows it: the credentials only masked, never the stored text.
struct ApiCloudAccountRecord {
  std::string id;
  std::string provider;
  std::string name;
  std::optional<std::int64_t> timeout_seconds;
  std::optional<std::string> policy_custom;
  std::optional<std::string> proxy_profile_id;
  std::int64_t created_at = 0;
  json::Value credentials_masked;
};

struct ApiCloudAccountCreateRequest {
  std::string provider;
  std::string name;
  std::string credentials;
  std::optional<std::int64_t> timeout_seconds;
  std::optional<std::string> policy_custom;
  std::optional<std::string> proxy_profile_id;
};

struct ApiCloudAccountUpdateRequest {
  std::optional<std::string> provider;
  std::optional<std::string> name;
  std::optional<std::string> credentials;
  std::optional<std::int64_t> timeout_seconds;
  std::optional<std::string> policy_custom;
  std::optional<std::string> proxy_profile_id;
};

struct ApiCloudAccountTestRequest {
  std::string provider;
  std::string credentials;
  std::optional<std::string> region;
  std::optional<std::string> proxy_profile_id;
};

constexpr auto json_record(json::Type<ApiAccountSummary>) {
  using T = ApiAccountSummary;
  return json::record("ApiAccountSummary",
                      std::tuple{json::required("id", &T::id), json::required("provider", &T::provider),
                                 json::required("name", &T::name)});
}

constexpr auto json_record(json::Type<ApiCloudAccountRecord>) {
  using T = ApiCloudAccountRecord;
  return json::record("ApiCloudAccountRecord", std::tuple{
                                                   json::required("id", &T::id),
                                                   json::required("provider", &T::provider),
                                                   json::required("name", &T::name),
                                                   json::optional("timeout_seconds", &T::timeout_seconds),
                                                   json::optional("policy_custom", &T::policy_custom),
                                                   json::optional("proxy_profile_id", &T::proxy_profile_id),
                                                   json::required("created_at", &T::created_at),
                                                   json::required("credentials_masked", &T::credentials_masked),
                                               });
}

constexpr auto json_record(json::Type<ApiCloudAccountCreateRequest>) {
  using T = ApiCloudAccountCreateRequest;
  return json::record("ApiCloudAccountCreateRequest", std::tuple{
                                                          json::required("provider", &T::provider),
                                                          json::required("name", &T::name),
                                                          json::required("credentials", &T::credentials),
                                                          json::optional("timeout_seconds", &T::timeout_seconds),
                                                          json::optional("policy_custom", &T::policy_custom),
                                                          json::optional("proxy_profile_id", &T::proxy_profile_id),
                                                      });
}

constexpr auto json_record(json::Type<ApiCloudAccountUpdateRequest>) {
  using T = ApiCloudAccountUpdateRequest;
  return json::record("ApiCloudAccountUpdateRequest", std::tuple{
                                                          json::defaulted("provider", &T::provider),
                                                          json::defaulted("name", &T::name),
                                                          json::defaulted("credentials", &T::credentials),
                                                          json::defaulted("timeout_seconds", &T::timeout_seconds),
                                                          json::defaulted("policy_custom", &T::policy_custom),
                                                          json::defaulted("proxy_profile_id", &T::proxy_profile_id),
                                                      });
}

constexpr auto json_record(json::Type<ApiCloudAccountTestRequest>) {
  using T = ApiCloudAccountTestRequest;
  return json::record("ApiCloudAccountTestRequest", std::tuple{
                                                        json::required("provider", &T::provider),
                                                        json::required("credentials", &T::credentials),
                                                        json::optional("region", &T::region),
                                                        json::optional("proxy_profile_id", &T::proxy_profile_id),
                                                    });
}

constexpr std::string_view aws_refusal = "AWS accounts must be managed via local AWS profile flows.";

std::string provider_key(std::string_view provider) { return text::to_lower_ascii(text::trim(provider)); }

ApiCloudAccountRecord build_api_cloud_account_record(store::CloudProfile profile) {
  return {.id = std::move(profile.id),
          .provider = std::move(profile.provider),
          .name = std::move(profile.name),
          .timeout_seconds = profile.timeout_seconds,
          .policy_custom = std::move(profile.policy_custom),
          .proxy_profile_id = std::move(profile.proxy_profile_id),
          .created_at = profile.created_at,
          .credentials_masked = accounts::mask_credentials_text(profile.credentials)};
}

// The stored row read back after a write, as the answer shows it.
ApiResponse reloaded_answer(const store::StorePool& pool, std::string_view id, std::string_view missing) {
  auto profile = store::get_cloud_profile(pool, id);
  if (!profile) throw ApiRefusal(500, std::string(missing));
  return json_answer(json::to_json(build_api_cloud_account_record(std::move(*profile))));
}

}  // namespace

ApiResponse handle_api_accounts(const RouteContext& context) {
  std::vector<ApiAccountSummary> summaries;
  for (store::CloudProfile& profile : store::list_cloud_profiles(open_request_store(context)))
    summaries.push_back({std::move(profile.id), std::move(profile.provider), std::move(profile.name)});
  return json_answer(json::to_json(summaries));
}

ApiResponse handle_api_list_cloud_accounts(const RouteContext& context) {
  std::vector<ApiCloudAccountRecord> records;
  for (store::CloudProfile& profile : store::list_cloud_profiles(open_request_store(context)))
    records.push_back(build_api_cloud_account_record(std::move(profile)));
  return json_answer(json::to_json(records));
}

ApiResponse handle_api_get_cloud_account(const RouteContext& context) {
  auto profile = store::get_cloud_profile(open_request_store(context), context.params["account_id"]);
  if (!profile) return api_error(404, "cloud account id not found");
  return json_answer(json::to_json(build_api_cloud_account_record(std::move(*profile))));
}

ApiResponse handle_api_create_cloud_account(const RouteContext& context) {
  auto body = read_json_body<ApiCloudAccountCreateRequest>(context.request);
  if (auto* refusal = std::get_if<ApiResponse>(&body)) return std::move(*refusal);
  auto& request = std::get<ApiCloudAccountCreateRequest>(body);
  store::CloudProfile profile{.provider = provider_key(request.provider),
                              .name = std::string(text::trim(request.name)),
                              .credentials = std::string(text::trim(request.credentials)),
                              .timeout_seconds = request.timeout_seconds,
                              .policy_custom = std::move(request.policy_custom),
                              .proxy_profile_id = std::move(request.proxy_profile_id)};
  if (profile.provider.empty() || profile.name.empty() || profile.credentials.empty())
    return api_error(400, "provider, name, and credentials are required.");
  if (profile.provider == "aws") return api_error(400, aws_refusal);
  return answer_refusals([&] {
    const store::StorePool pool = open_request_store(context);
    profile.id = store::new_uuid_v4();
    profile.created_at = store::unix_now();
    refuse_failure(400, [&] { store::save_cloud_profile(pool, profile); });
    return reloaded_answer(pool, profile.id, "created cloud account could not be reloaded");
  });
}

ApiResponse handle_api_update_cloud_account(const RouteContext& context) {
  auto body = read_json_body<ApiCloudAccountUpdateRequest>(context.request);
  if (auto* refusal = std::get_if<ApiResponse>(&body)) return std::move(*refusal);
  auto& request = std::get<ApiCloudAccountUpdateRequest>(body);
  if (!request.provider && !request.name && !request.credentials && !request.timeout_seconds &&
      !request.policy_custom && !request.proxy_profile_id)
    return api_error(400, "At least one field must be provided for update.");
  return answer_refusals([&] {
    const store::StorePool pool = open_request_store(context);
    {
      // The read, the merge and the write see no other change of the account between them.
      auto connection = pool.acquire();
      store::sql::Transaction transaction(*connection, store::sql::Transaction::Mode::Immediate);
      auto stored = store::get_cloud_profile(pool, *connection, context.params["account_id"]);
      if (!stored) throw ApiRefusal(404, "cloud account id not found");
      store::CloudProfile merged = *stored;
      if (request.provider) merged.provider = provider_key(*request.provider);
      if (merged.provider == "aws") throw ApiRefusal(400, std::string(aws_refusal));
      // The stored secrets go to the provider they were entered for, never along to another.
      if (merged.provider != stored->provider && !request.credentials)
        throw ApiRefusal(400, std::string(accounts::kSecretAddressChangedText));
      if (request.name) merged.name = std::string(text::trim(*request.name));
      if (merged.name.empty()) throw ApiRefusal(400, "name cannot be empty.");
      if (request.credentials) {
        merged.credentials = std::string(text::trim(*request.credentials));
        // The masked form the answers show stands for the stored secret, for the same provider and
        // addresses only.
        refuse_failure(400, [&] {
          merged.credentials = accounts::resolve_masked_account_credentials(merged.provider, merged.credentials,
                                                                            stored->provider, stored->credentials);
        });
      }
      if (merged.credentials.empty()) throw ApiRefusal(400, "credentials cannot be empty.");
      if (request.timeout_seconds) merged.timeout_seconds = request.timeout_seconds;
      if (request.policy_custom) merged.policy_custom = std::move(request.policy_custom);
      if (request.proxy_profile_id) merged.proxy_profile_id = std::move(request.proxy_profile_id);
      refuse_failure(400, [&] {
        store::update_cloud_profile(pool, *connection, merged);
        transaction.commit();
      });
    }
    return reloaded_answer(pool, context.params["account_id"], "updated cloud account could not be reloaded");
  });
}

ApiResponse handle_api_delete_cloud_account(const RouteContext& context) {
  const std::string& id = context.params["account_id"];
  return answer_refusals([&] {
    const store::StorePool pool = open_request_store(context);
    // The account's proxy and channel assignments are the settings page's to change.
    refuse_failure(400, [&] { store::delete_cloud_profile(pool, id); });
    return deletion_answer(id);
  });
}

ApiResponse handle_api_test_cloud_account(const RouteContext& context) {
  auto body = read_json_body<ApiCloudAccountTestRequest>(context.request);
  if (auto* refusal = std::get_if<ApiResponse>(&body)) return std::move(*refusal);
  auto& request = std::get<ApiCloudAccountTestRequest>(body);
  const std::string provider = provider_key(request.provider);
  std::string credentials(text::trim(request.credentials));
  if (provider.empty() || credentials.empty()) return api_error(400, "provider and credentials are required.");
  json::Value answer = json::Value::object();
  try {
    answer["message"] = accounts::test_connection_body(*context.state.app_handle, provider, std::move(credentials),
                                                       std::move(request.region), true,
                                                       std::move(request.proxy_profile_id), std::nullopt);
    answer["ok"] = true;
  } catch (const std::exception& failure) {
    // Every way the test can fail, the store included, is its outcome, not the request's.
    answer["message"] = failure.what();
    answer["ok"] = false;
  }
  answer["provider"] = provider;
  return json_answer(json::dump(answer));
}

}  // namespace veydrin::api
