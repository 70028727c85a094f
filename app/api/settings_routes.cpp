#include "app/api/settings_routes.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/accounts/proxy_url.h"
#include "app/api/error_answers.h"
#include "app/api/json_body.h"
#include "app/base/setting_texts.h"
#include "app/base/startup_log.h"
#include "app/store/settings.h"
#include "core/json/number_format.h"
#include "core/json/value.h"
#include "core/text/number_text.h"
#include "core/text/utf8.h"

namespace veydrin::api {

namespace {

struct ApiSettingsGeneralPatchRequest {
  std::optional<std::string> currency;
  std::optional<std::uint64_t> api_timeout_seconds;
  std::optional<std::string> notification_trigger_mode;
};

struct ApiSettingsNetworkPatchRequest {
  std::optional<std::string> proxy_mode;
  std::optional<std::string> proxy_url;
  std::optional<std::string> api_bind_host;
  std::optional<std::uint16_t> api_port;
  std::optional<bool> api_tls_enabled;
};

struct ApiSettingsGlobalPolicyPatchRequest {
  std::optional<double> cpu_percent;
  std::optional<double> network_mb;
  std::optional<std::int64_t> lookback_days;
};

struct ApiSettingsScanPolicyPatchRequest {
  std::optional<ApiSettingsGlobalPolicyPatchRequest> global;
  std::optional<json::Value> provider_policies;
};

constexpr auto json_record(json::Type<ApiSettingsGeneralPatchRequest>) {
  using T = ApiSettingsGeneralPatchRequest;
  return json::record("ApiSettingsGeneralPatchRequest",
                      std::tuple{json::defaulted("currency", &T::currency),
                                 json::defaulted("api_timeout_seconds", &T::api_timeout_seconds),
                                 json::defaulted("notification_trigger_mode", &T::notification_trigger_mode)});
}

constexpr auto json_record(json::Type<ApiSettingsNetworkPatchRequest>) {
  using T = ApiSettingsNetworkPatchRequest;
  return json::record(
      "ApiSettingsNetworkPatchRequest",
      std::tuple{json::defaulted("proxy_mode", &T::proxy_mode), json::defaulted("proxy_url", &T::proxy_url),
                 json::defaulted("api_bind_host", &T::api_bind_host), json::defaulted("api_port", &T::api_port),
                 json::defaulted("api_tls_enabled", &T::api_tls_enabled)});
}

constexpr auto json_record(json::Type<ApiSettingsGlobalPolicyPatchRequest>) {
  using T = ApiSettingsGlobalPolicyPatchRequest;
  return json::record(
      "ApiSettingsGlobalPolicyPatchRequest",
      std::tuple{json::defaulted("cpu_percent", &T::cpu_percent), json::defaulted("network_mb", &T::network_mb),
                 json::defaulted("lookback_days", &T::lookback_days)});
}

constexpr auto json_record(json::Type<ApiSettingsScanPolicyPatchRequest>) {
  using T = ApiSettingsScanPolicyPatchRequest;
  return json::record(
      "ApiSettingsScanPolicyPatchRequest",
      std::tuple{json::defaulted("global", &T::global), json::defaulted("provider_policies", &T::provider_policies)});
}

}  // namespace
}  // namespace veydrin::api

// Every member may be left off, also from the end of the array form.
namespace veydrin::api {

namespace {

using store::StorePool;
using Writes = std::vector<std::pair<std::string, std::string>>;

constexpr std::string_view at_least_one = "At least one settings field must be provided.";

// The stored text, or nothing when the read failed (logged, its error text escaped by the log).
std::optional<std::string> try_read(const StorePool& pool, std::string_view key) {
  try {
    return store::get_setting(pool, key);
  } catch (const std::exception& e) {
    base::log_startup_event("local api: reading setting " + std::string(key) + " failed: " + e.what());
    return std::nullopt;
  }
}

// A read that a change depends on: its failure ends the request with the store's error.
std::string read_for_change(const StorePool& pool, std::string_view key) { return store::get_setting(pool, key); }

// Whole decimal digits with one optional leading "+", within the type: no blanks, no "-".
template <class Unsigned>
std::optional<Unsigned> strict_unsigned(std::string_view text) {
  if (text.starts_with('-')) return std::nullopt;
  const auto value = text::parse_uint64(text);
  if (!value || *value > std::numeric_limits<Unsigned>::max()) return std::nullopt;
  return static_cast<Unsigned>(*value);
}

// Only a to z raised; every other byte kept.
std::string upper_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// A double in JSON: null for the non-finite, which JSON cannot hold.
json::Value json_double(double value) { return std::isfinite(value) ? json::Value(value) : json::Value(nullptr); }

// ---- views ---------------------------------------------------------------------------------

json::Value read_api_settings_general(const StorePool& pool) {
  const std::string currency_text = try_read(pool, "currency").value_or("USD");
  const std::string_view currency = text::trim(currency_text);
  const std::string timeout_text = try_read(pool, "api_timeout").value_or("10");
  return {
      {"api_timeout_seconds", strict_unsigned<std::uint64_t>(timeout_text).value_or(10)},
      {"currency", currency.empty() ? "USD" : std::string(currency)},
      {"notification_trigger_mode", try_read(pool, "notification_trigger_mode").value_or("waste_only")},
  };
}

json::Value read_api_settings_network(const StorePool& pool, const LocalApiState& state) {
  const std::string mode = accounts::normalize_proxy_mode(try_read(pool, "proxy_mode").value_or("none"));
  const std::string url_text = try_read(pool, "proxy_url").value_or("");
  const std::string_view url = text::trim(url_text);
  const std::string host(text::trim(try_read(pool, "api_bind_host").value_or(state.bind_host)));
  const auto port_text = try_read(pool, "api_port");
  const std::uint16_t port = port_text ? strict_unsigned<std::uint16_t>(*port_text).value_or(state.port) : state.port;
  const std::string tls_text = try_read(pool, "api_tls_enabled").value_or("");
  const bool tls =
      text::trim(tls_text).empty() ? base::default_api_tls_enabled(host) : base::parse_bool_setting(tls_text);
  return {
      {"api_bind_host", host},
      {"api_port", port},
      {"api_tls_enabled", tls},
      {"proxy_mode", mode},
      {"proxy_url_masked", mode == "custom" && !url.empty() ? json::Value(accounts::mask_proxy_url(url)) : nullptr},
  };
}

json::Value read_api_settings_scan_policy(const StorePool& pool) {
  const double cpu = text::parse_double(try_read(pool, "policy_cpu_percent").value_or("2.0")).value_or(2.0);
  const double net = text::parse_double(try_read(pool, "policy_net_mb").value_or("5.0")).value_or(5.0);
  const std::int64_t days = text::parse_int64(try_read(pool, "policy_days").value_or("7")).value_or(7);
  json::Value policies = json::Value::object();
  try {
    policies = json::parse(try_read(pool, "provider_policies").value_or("{}"));
  } catch (const json::Error&) {
    // Text that is not JSON reads as no overrides.
  }
  return {
      {"global", {{"cpu_percent", json_double(cpu)}, {"lookback_days", days}, {"network_mb", json_double(net)}}},
      {"provider_policies", std::move(policies)},
  };
}

// ---- changes -------------------------------------------------------------------------------

// Reads the body, refuses an empty change, checks and writes: `plan` gives the writes or the
// refusal, which leaves the store untouched. Answers the view read back after the writes.
template <class Request, class Plan, class View>
ApiResponse change_settings(const RouteContext& context, bool (*is_empty)(const Request&), Plan plan, View view) {
  auto body = read_json_body<Request>(context.request);
  if (auto* refusal = std::get_if<ApiResponse>(&body)) return std::move(*refusal);
  const Request& request = std::get<Request>(body);
  if (is_empty(request)) return api_error(400, at_least_one);
  const StorePool pool = open_request_store(context);
  std::variant<Writes, ApiResponse> planned = plan(pool, request);
  if (auto* refusal = std::get_if<ApiResponse>(&planned)) return std::move(*refusal);
  const Writes& writes = std::get<Writes>(planned);
  if (!writes.empty()) store::save_settings(pool, writes);
  return json_answer(json::dump(view(pool)));
}

bool general_is_empty(const ApiSettingsGeneralPatchRequest& r) {
  return !r.currency && !r.api_timeout_seconds && !r.notification_trigger_mode;
}

std::variant<Writes, ApiResponse> plan_general(const StorePool&, const ApiSettingsGeneralPatchRequest& request) {
  Writes writes;
  if (request.currency) {
    std::string currency = upper_ascii(text::trim(*request.currency));
    if (currency.empty() || currency.size() > 8) return api_error(400, "currency must be 1-8 characters.");
    writes.emplace_back("currency", std::move(currency));
  }
  if (request.api_timeout_seconds) {
    const std::uint64_t seconds = *request.api_timeout_seconds;
    if (seconds < 1 || seconds > 600) return api_error(400, "api_timeout_seconds must be between 1 and 600.");
    writes.emplace_back("api_timeout", std::to_string(seconds));
  }
  if (request.notification_trigger_mode) {
    std::string mode = text::to_lower_ascii(text::trim(*request.notification_trigger_mode));
    if (mode != "scan_complete" && mode != "waste_only") {
      return api_error(400, "notification_trigger_mode must be scan_complete or waste_only.");
    }
    writes.emplace_back("notification_trigger_mode", std::move(mode));
  }
  return writes;
}

bool network_is_empty(const ApiSettingsNetworkPatchRequest& r) {
  return !r.proxy_mode && !r.proxy_url && !r.api_bind_host && !r.api_port && !r.api_tls_enabled;
}

std::variant<Writes, ApiResponse> plan_network(const StorePool& pool, const ApiSettingsNetworkPatchRequest& request) {
  Writes writes;
  std::string mode;
  if (request.proxy_mode) {
    // An unknown mode is refused rather than read as "none", which would drop the stored URL.
    mode = accounts::normalize_proxy_mode(*request.proxy_mode);
    if (mode == "none" && text::to_lower_unicode(text::trim(*request.proxy_mode)) != "none") {
      return api_error(400, "proxy_mode must be none, system or custom.");
    }
    writes.emplace_back("proxy_mode", mode);
  } else {
    mode = accounts::normalize_proxy_mode(read_for_change(pool, "proxy_mode"));
  }
  if (mode == "custom") {
    const std::string url = accounts::normalize_custom_proxy_url(
        request.proxy_url ? *request.proxy_url : read_for_change(pool, "proxy_url"));
    if (url.empty()) return api_error(400, "proxy_url is required when proxy_mode=custom.");
    writes.emplace_back("proxy_url", url);
  } else if (request.proxy_mode || request.proxy_url) {
    writes.emplace_back("proxy_url", "");  // a URL only means something in mode "custom"
  }
  if (request.api_bind_host) {
    std::string host(text::trim(*request.api_bind_host));
    if (host.empty()) return api_error(400, "api_bind_host cannot be empty.");
    writes.emplace_back("api_bind_host", std::move(host));
  }
  if (request.api_port) {
    if (*request.api_port == 0) return api_error(400, "api_port must be between 1 and 65535.");
    writes.emplace_back("api_port", std::to_string(*request.api_port));
  }
  if (request.api_tls_enabled) writes.emplace_back("api_tls_enabled", *request.api_tls_enabled ? "1" : "0");
  return writes;
}

bool scan_policy_is_empty(const ApiSettingsScanPolicyPatchRequest& r) { return !r.global && !r.provider_policies; }

constexpr std::string_view entry_shape_message = "provider_policies entries must hold cpu, net and days as numbers.";

// One member of a provider entry as the scan reads it: a text of a number. A JSON number
// becomes its plain-decimal text; a text must already read as the scan reads it.
std::optional<json::Value> entry_number(const json::Value& value, bool whole) {
  if (value.is_number_unsigned()) {
    const std::uint64_t number = value.get<std::uint64_t>();
    // `days` must still read as a signed 64-bit number.
    if (whole && number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return json::Value(std::to_string(number));
  }
  if (value.is_number_integer()) return json::Value(std::to_string(value.get<std::int64_t>()));
  if (value.is_number_float()) {
    const double number = value.get<double>();
    if (whole || !std::isfinite(number)) return std::nullopt;
    return json::Value(json::format_plain_decimal(number));
  }
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    if (whole ? !text::parse_int64(text) : !text::parse_double(text)) return std::nullopt;
    return value;
  }
  return std::nullopt;
}

std::optional<json::Value> normalized_provider_policies(const json::Value& policies) {
  json::Value out = policies;
  for (auto& [provider, entry] : out.items()) {
    if (!entry.is_object()) return std::nullopt;
    for (const auto& [member, whole] : {std::pair{"cpu", false}, {"net", false}, {"days", true}}) {
      auto it = entry.find(member);
      if (it == entry.end()) continue;
      auto number = entry_number(*it, whole);
      if (!number) return std::nullopt;
      *it = std::move(*number);
    }
  }
  return out;
}

std::variant<Writes, ApiResponse> plan_scan_policy(const StorePool&, const ApiSettingsScanPolicyPatchRequest& request) {
  Writes writes;
  if (request.global) {
    const auto& global = *request.global;
    if (global.cpu_percent) {
      if (!(*global.cpu_percent > 0)) return api_error(400, "global.cpu_percent must be > 0.");
      writes.emplace_back("policy_cpu_percent", json::format_plain_decimal(*global.cpu_percent));
    }
    if (global.network_mb) {
      if (!(*global.network_mb >= 0)) return api_error(400, "global.network_mb must be >= 0.");
      writes.emplace_back("policy_net_mb", json::format_plain_decimal(*global.network_mb));
    }
    if (global.lookback_days) {
      if (*global.lookback_days < 1) return api_error(400, "global.lookback_days must be > 0.");
      writes.emplace_back("policy_days", std::to_string(*global.lookback_days));
    }
  }
  if (request.provider_policies) {
    if (!request.provider_policies->is_object()) return api_error(400, "provider_policies must be a JSON object.");
    auto policies = normalized_provider_policies(*request.provider_policies);
    if (!policies) return api_error(400, entry_shape_message);
    writes.emplace_back("provider_policies", json::dump(*policies));
  }
  return writes;
}

}  // namespace

ApiResponse handle_api_settings_general(const RouteContext& context) {
  return json_answer(json::dump(read_api_settings_general(open_request_store(context))));
}

ApiResponse handle_api_patch_settings_general(const RouteContext& context) {
  return change_settings<ApiSettingsGeneralPatchRequest>(context, general_is_empty, plan_general,
                                                         read_api_settings_general);
}

ApiResponse handle_api_settings_network(const RouteContext& context) {
  return json_answer(json::dump(read_api_settings_network(open_request_store(context), context.state)));
}

ApiResponse handle_api_patch_settings_network(const RouteContext& context) {
  return change_settings<ApiSettingsNetworkPatchRequest>(
      context, network_is_empty, plan_network,
      [&context](const StorePool& pool) { return read_api_settings_network(pool, context.state); });
}

ApiResponse handle_api_settings_scan_policy(const RouteContext& context) {
  return json_answer(json::dump(read_api_settings_scan_policy(open_request_store(context))));
}

ApiResponse handle_api_patch_settings_scan_policy(const RouteContext& context) {
  return change_settings<ApiSettingsScanPolicyPatchRequest>(context, scan_policy_is_empty, plan_scan_policy,
                                                            read_api_settings_scan_policy);
}

ApiResponse settings_overview(const RouteContext& context) {
  const StorePool pool = open_request_store(context);
  json::Value overview = json::Value::object();
  overview["general"] = read_api_settings_general(pool);
  overview["network"] = read_api_settings_network(pool, context.state);
  overview["scan_policy"] = read_api_settings_scan_policy(pool);
  return json_answer(json::dump(overview));
}

}  // namespace veydrin::api
