// The OpenAPI side of the Tianyi Cloud scanner: addresses, the signed candidate walk and the
// readers of its answers.
#include <string>

#include "core/json/lenient.h"
#include "core/net/url.h"
#include "core/providers/signed_api/answer_reading.h"
#include "core/providers/tianyi/tianyi_scanner.h"
#include "core/providers/tianyi/tianyi_signers.h"

namespace veydrin::tianyi {
namespace {

constexpr std::string_view kProvider = "Tianyi";
constexpr std::int64_t kSuccessStatusCode = 800;

// RFC 9110 token characters: what a method may hold.
bool is_method(std::string_view method) {
  if (method.empty()) return false;
  for (unsigned char c : method)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
          std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos))
      return false;
  return true;
}

std::string member_text(const json::Value& value, std::initializer_list<std::string_view> names) {
  for (auto name : names) {
    const json::Value& found = signed_api::at(value, {name});
    if (found.is_string() && !found.get_ref<const std::string&>().empty()) return found.get<std::string>();
    if (found.is_number_integer()) return std::to_string(found.get<std::int64_t>());
  }
  return {};
}

// The cloud's answers carry "statusCode" 800 on success; any other value is a refusal.
std::optional<net::Error> refusal_in(const json::Value& answer, long status, std::string_view path) {
  const json::Value& code = signed_api::at(answer, {"statusCode"});
  if (code.is_null()) return std::nullopt;
  if ((code.is_number_integer() && code.get<std::int64_t>() == kSuccessStatusCode) ||
      (code.is_string() && code.get_ref<const std::string&>() == std::to_string(kSuccessStatusCode)))
    return std::nullopt;
  return signed_api::refusal(kProvider, path, status, member_text(answer, {"errorCode", "error", "statusCode"}),
                             member_text(answer, {"message", "description"}));
}

}  // namespace

TianyiSettings TianyiScanner::settings_with_endpoints(const net::EndpointOverrides& endpoints) {
  TianyiSettings settings;
  settings.client.connect_to = signed_api::connect_all_to(endpoints, "tianyi");
  return settings;
}

const json::Value* pick_array(const json::Value& value, std::initializer_list<std::string_view> dotted_paths) {
  for (std::string_view dotted : dotted_paths)
    if (const json::Value* found = json::lenient::value_by_path(value, dotted); found && found->is_array())
      return found;
  return nullptr;
}

std::optional<std::string_view> str_field(const json::Value& value, std::initializer_list<std::string_view> names) {
  if (!value.is_object()) return std::nullopt;
  for (auto name : names)
    if (auto it = value.find(name); it != value.end() && it->is_string())
      return std::string_view(it->get_ref<const std::string&>());
  return std::nullopt;
}

std::optional<std::int64_t> i64_field(const json::Value& value, std::initializer_list<std::string_view> names) {
  for (auto name : names)
    if (auto number = signed_api::integer_at(value, {name})) return number;
  return std::nullopt;
}

std::string TianyiScanner::sign_openapi(std::string_view method, std::string_view path, std::int64_t timestamp,
                                        std::string_view request_id) const {
  return eop_signature(secret_key_, method, path, timestamp, request_id);
}

std::vector<std::string> TianyiScanner::build_openapi_urls(std::string_view path) const {
  std::vector<std::string> urls;
  for (std::string base : settings_.openapi_bases) {
    if (base.find(kRegionPlaceholder) != std::string::npos) {
      // The region becomes part of a host name only once it is a plain host label.
      if (!net::is_valid_region(region_)) continue;
      for (auto at = base.find(kRegionPlaceholder); at != std::string::npos; at = base.find(kRegionPlaceholder))
        base.replace(at, kRegionPlaceholder.size(), region_);
    }
    urls.push_back(base + std::string(path));
  }
  return urls;
}

OpenApiAttempt TianyiScanner::request_openapi_path(std::string_view method, std::string_view path) const {
  if (!is_method(method)) throw net::Error(net::ErrorKind::construction, "invalid HTTP method: " + std::string(method));
  // One timestamp, request id and signature for every address of this path.
  const std::int64_t timestamp = settings_.seams.now();
  const std::string request_id = settings_.seams.new_nonce();
  const std::string signature = sign_openapi(method, path, timestamp, request_id);
  OpenApiAttempt attempt;
  for (const auto& url : build_openapi_urls(path)) {
    net::Request request;
    request.method = std::string(method);
    request.url = url;
    request.headers = {{"Ctyun-Eop-Request-Id", request_id},
                       {"Ctyun-Eop-Timestamp", std::to_string(timestamp)},
                       {"Ctyun-Eop-Access-Key", access_key_},
                       {"Ctyun-Eop-Signature", signature},
                       {"Ctyun-Eop-Region", region_}};
    request.route = settings_.route;
    request.limits = settings_.limits;
    try {
      net::Response response = client_.send(request);
      if (!response.ok()) {
        json::Value answer;
        try {
          answer = json::parse(response.body);
        } catch (const std::exception&) {
        }
        attempt.failure = refusal_in(answer, response.status, path)
                              .value_or(signed_api::refusal(kProvider, path, response.status, "", response.body));
        continue;
      }
      attempt.value = json::parse(response.body);
      return attempt;
    } catch (const net::Error& e) {
      attempt.failure = e;
    } catch (const std::exception& e) {
      attempt.failure =
          net::Error(net::ErrorKind::response, "Tianyi " + std::string(path) + ": the reply is not JSON: " + e.what());
    }
  }
  return attempt;
}

json::Value TianyiScanner::request_openapi_candidates(std::string_view method,
                                                      std::initializer_list<std::string_view> paths) const {
  std::optional<net::Error> last_failure;
  bool answered = false;
  for (auto path : paths) {
    OpenApiAttempt attempt = request_openapi_path(method, path);
    if (!attempt.value) {
      if (attempt.failure) last_failure = std::move(attempt.failure);
      continue;
    }
    answered = true;
    if (attempt.value->is_object() && attempt.value->empty()) continue;
    if (auto refusal = refusal_in(*attempt.value, 0, path)) throw *refusal;
    return std::move(*attempt.value);
  }
  // Nothing answered at all: the credentials, the region or the network failed, not the listing.
  if (!answered && last_failure) throw *last_failure;
  return json::Value::object();
}

}  // namespace veydrin::tianyi
