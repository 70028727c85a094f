#include <chrono>
#include <fstream>
#include <iterator>

#include "core/json/codec.h"
#include "core/net/crypto.h"
#include "core/net/timestamp.h"
#include "core/net/url.h"
#include "core/providers/aws/credential_sources.h"

namespace veydrin::aws {
namespace {

// What `aws sso login` caches; its other members (refresh token, client registration) are not
// ours to use.
struct SsoToken {
  std::string accessToken;
  std::string expiresAt;
};

struct RoleCredentials {
  std::string accessKeyId;
  std::string secretAccessKey;
  std::string sessionToken;
  std::int64_t expiration = 0;  // milliseconds since the epoch
};

struct RoleCredentialsAnswer {
  RoleCredentials roleCredentials;
};

constexpr auto json_record(json::Type<SsoToken>) {
  using T = SsoToken;
  return json::record("SsoToken", std::tuple{json::required("accessToken", &T::accessToken),
                                             json::required("expiresAt", &T::expiresAt)});
}

constexpr auto json_record(json::Type<RoleCredentials>) {
  using T = RoleCredentials;
  return json::record(
      "RoleCredentials",
      std::tuple{json::required("accessKeyId", &T::accessKeyId), json::required("secretAccessKey", &T::secretAccessKey),
                 json::required("sessionToken", &T::sessionToken), json::required("expiration", &T::expiration)});
}

constexpr auto json_record(json::Type<RoleCredentialsAnswer>) {
  using T = RoleCredentialsAnswer;
  return json::record("RoleCredentialsAnswer", std::tuple{json::required("roleCredentials", &T::roleCredentials)});
}

[[noreturn]] void login_needed(const SsoRequest& request, const std::string& why) {
  throw net::Error(net::ErrorKind::construction, "the single sign-on session of the AWS profile " + request.profile +
                                                     " " + why + ": run `aws sso login --profile " + request.profile +
                                                     "` and try again");
}

// "2024-01-31T08:15:00Z", or the "...UTC" form older tools wrote.
std::optional<std::int64_t> parse_expiry(std::string text) {
  if (text.ends_with("UTC")) text.replace(text.size() - 3, 3, "Z");
  return net::parse_rfc3339(text);
}

}  // namespace

TimedCredentials sso_role_credentials(const AwsConfig& portal, const SsoRequest& request, const std::string& home) {
  std::string path = home + "/.aws/sso/cache/" + net::hex(net::sha1(request.cache_key)) + ".json";
  std::ifstream in(path, std::ios::binary);
  if (!in) login_needed(request, "has no cached token");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  SsoToken token;
  try {
    token = json::from_text<SsoToken>(text);
  } catch (const json::Error&) {
    login_needed(request, "has an unreadable cached token");
  }
  auto now = std::chrono::duration_cast<std::chrono::seconds>(
                 (portal.clock ? portal.clock() : std::chrono::system_clock::now()).time_since_epoch())
                 .count();
  auto expires = parse_expiry(token.expiresAt);
  if (!expires || *expires <= now) login_needed(request, "has expired");

  AwsConfig in_region = portal;
  in_region.region = request.sso_region;
  net::Request http;
  http.url = in_region.endpoint("portal.sso");
  while (http.url.ends_with('/')) http.url.pop_back();
  http.url += "/federation/credentials?" +
              net::encode_query({{"account_id", request.account_id}, {"role_name", request.role_name}});
  http.headers = {{"x-amz-sso_bearer_token", token.accessToken}};
  http.route = portal.route;
  http.limits = portal.limits;
  net::Response response = portal.http.send(http);
  if (response.status == 401 || response.status == 403) login_needed(request, "is no longer valid");
  if (!response.ok())
    throw net::Error(net::ErrorKind::service, "SSO GetRoleCredentials: HTTP " + std::to_string(response.status),
                     static_cast<int>(response.status));
  RoleCredentials role;
  try {
    role = json::from_text<RoleCredentialsAnswer>(response.body).roleCredentials;
  } catch (const json::Error& e) {
    throw net::Error(net::ErrorKind::response, std::string("SSO GetRoleCredentials: ") + e.what());
  }
  return {{role.accessKeyId, role.secretAccessKey, role.sessionToken}, role.expiration / 1000};
}

}  // namespace veydrin::aws
