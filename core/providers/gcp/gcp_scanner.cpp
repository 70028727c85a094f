#include "core/providers/gcp/gcp_scanner.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <stdexcept>

#include "core/json/codec.h"
#include "core/net/bearer_api.h"
#include "core/net/crypto.h"
#include "core/net/error_answer.h"
#include "core/net/provider_answer.h"
#include "core/net/url.h"
#include "core/providers/gcp/gcp_aggregated.h"
#include "core/providers/gcp/gcp_records.h"
#include "core/text/utf8.h"

namespace veydrin::gcp {
namespace {

constexpr std::string_view kProvider = "GCP";
// Refusals read in the cloud's error shape.
const net::AnswerRules kAnswers{std::string(kProvider), net::RefusalText::error_shape};
constexpr std::int64_t kAssertionLifetimeSeconds = 3600;

std::string path_of(const std::string& url) {
  auto parsed = net::parse_url(url);
  return parsed ? parsed->path : std::string();
}

std::vector<std::string> sorted_unique(std::vector<std::string> texts) {
  std::sort(texts.begin(), texts.end());
  texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
  return texts;
}

}  // namespace

GcpSettings GcpSettings::with_endpoints(const net::EndpointOverrides& endpoints) {
  GcpSettings settings;
  settings.compute_base_url = endpoints.base_url("gcp", "compute", kComputeBaseUrl);
  settings.storage_base_url = endpoints.base_url("gcp", "storage", kStorageBaseUrl);
  settings.recommender_base_url = endpoints.base_url("gcp", "recommender", kRecommenderBaseUrl);
  settings.container_base_url = endpoints.base_url("gcp", "container", kContainerBaseUrl);
  return settings;
}

GcpScanner::GcpScanner(GcpServiceAccountKey key, GcpSettings settings)
    : key_(std::move(key)), settings_(std::move(settings)), http_(net::ClientOptions{settings_.extra_ca_file}) {}

GcpScanner GcpScanner::from_json(std::string_view key_json, GcpSettings settings) {
  return GcpScanner(json::from_text<GcpServiceAccountKey>(key_json), std::move(settings));
}

std::int64_t GcpScanner::now() const {
  if (settings_.clock) return settings_.clock();
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string GcpScanner::sign_assertion(std::int64_t now) const {
  if (now < 0) throw std::runtime_error("the system clock is before 1970");
  GcpClaims claims{key_.client_email, std::string(kCloudPlatformScope), key_.token_uri,
                   static_cast<std::uint64_t>(now + kAssertionLifetimeSeconds), static_cast<std::uint64_t>(now)};
  auto key = net::RsaPrivateKey::from_pem(key_.private_key);
  return net::sign_jws_rs256(R"({"alg":"RS256","typ":"JWT"})", json::to_json(claims), key);
}

std::string GcpScanner::get_token() const {
  // The assertion is a credential: it goes to an https token endpoint or nowhere.
  auto url = net::parse_url(key_.token_uri);
  if (!url || url->scheme != "https") throw std::runtime_error("the key's token_uri is not an https address");
  net::Request request;
  request.method = "POST";
  request.url = key_.token_uri;
  request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  request.body = "grant_type=urn:ietf:params:oauth:grant-type:jwt-bearer&assertion=" + sign_assertion(now());
  request.carries_secret = true;
  request.route = settings_.route;
  request.limits = settings_.limits;
  return net::read_answer<GcpTokenResponse>(kAnswers, url->path, http_.send(request)).access_token;
}

net::Response GcpScanner::send(const std::string& token, const std::string& method, const std::string& url) const {
  return http_.send(net::bearer_request(method, url, token, settings_.route, settings_.limits));
}

std::string GcpScanner::get(const std::string& token, const std::string& url) const {
  net::Response response = send(token, "GET", url);
  net::check_status(kAnswers, path_of(url), response);
  return std::move(response.body);
}

void GcpScanner::for_each_page(const std::string& token, const std::string& url,
                               const std::function<std::string(const std::string&)>& read_page) const {
  net::for_each_token_page(net::api_page_bound(kProvider, path_of(url)), [&](const std::string& page_token) {
    return read_page(
        get(token, page_token.empty() ? url : net::with_query(url, "pageToken=" + net::percent_encode(page_token))));
  });
}

std::string GcpScanner::compute_url(std::string_view path) const {
  return settings_.compute_base_url + "/compute/v1/projects/" + net::percent_encode(key_.project_id) +
         std::string(path);
}

std::vector<std::string> GcpScanner::list_compute_zones() const {
  std::string token = get_token();
  std::vector<std::string> zones;
  for_each_page(token, compute_url("/zones"), [&](const std::string& body) {
    json::Value page = json::parse(body);
    for (auto& zone : extract_up_zones(page)) zones.push_back(std::move(zone));
    return page_token(page);
  });
  return sorted_unique(std::move(zones));
}

std::vector<std::string> GcpScanner::list_idle_vm_recommendation_zones() const { return list_compute_zones(); }

std::vector<std::string> extract_up_zones(const json::Value& answer) {
  const json::Value* items = json::member(answer, "items");
  std::vector<std::string> out;
  if (!items || !items->is_array()) return out;
  for (const auto& zone : *items) {
    const json::Value* status = json::member(zone, "status");
    const json::Value* name = json::member(zone, "name");
    if (status && status->is_string() && status->get<std::string>() == "UP" && name && name->is_string())
      out.push_back(name->get<std::string>());
  }
  return sorted_unique(std::move(out));
}

}  // namespace veydrin::gcp
