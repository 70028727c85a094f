#pragma once
// The OVHcloud scanner: an application key and secret, a consumer key, the API of one region
// (or an address of the account's own) and four checks of one Public Cloud project. Every call
// but the server-time request is signed over the provider's own clock, which is asked afresh
// before each call (no clock is cached: a skewed local clock never signs). Checks throw on
// failure: a transport error (net::Error) or a runtime_error with the provider's failure text.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/value.h"
#include "core/model/check_result.h"
#include "core/model/wasted_resource.h"
#include "core/net/endpoint_overrides.h"
#include "core/net/http_client.h"

namespace veydrin::ovh {

// The regional API hosts; "/1.0" follows each. Tests name theirs by these services.
inline constexpr std::string_view kEuropeService = "eu";
inline constexpr std::string_view kCanadaService = "ca";
inline constexpr std::string_view kUnitedStatesService = "us";
inline constexpr std::string_view kEuropeHost = "https://eu.api.ovh.com";
inline constexpr std::string_view kCanadaHost = "https://ca.api.ovh.com";
inline constexpr std::string_view kUnitedStatesHost = "https://api.us.ovhcloud.com";

struct OvhSettings {
  std::string europe_host = std::string(kEuropeHost);
  std::string canada_host = std::string(kCanadaHost);
  std::string united_states_host = std::string(kUnitedStatesHost);
  net::Route route;
  net::Limits limits;
  std::string extra_ca_file;
  std::function<std::int64_t()> clock;  // Unix seconds for the 30-day age; empty: the system clock

  // The public hosts, or those the overrides give for "ovh".
  static OvhSettings with_endpoints(const net::EndpointOverrides& endpoints);
};

// The API base address (with "/1.0") for an account's endpoint text: blank, "eu", "ca", "us" and
// their "ovh-" forms (any letter case, blanks around) pick a region; any other text is an address
// of its own, given "https://" when it names no scheme and "/1.0" unless it ends with it.
std::string base_url_for(std::string_view endpoint, const OvhSettings& settings = {});

// "$1$" and the lower-case hex SHA-1 of secret+consumer+method+url+body+timestamp.
std::string build_signature(std::string_view application_secret, std::string_view consumer_key, std::string_view method,
                            std::string_view url, std::string_view body, std::int64_t timestamp);

class OvhScanner {
 public:
  // Checks nothing and sends nothing: empty credentials fail at the provider.
  OvhScanner(std::string application_key, std::string application_secret, std::string consumer_key,
             std::string_view endpoint, std::string project_id, OvhSettings settings = {});

  const std::string& base_url() const { return base_url_; }

  // The provider's clock, from one unsigned request.
  std::int64_t get_server_timestamp() const;
  // One signed request to base_url + path (sent and signed exactly as given); a blank reply is null.
  json::Value signed_json_request(std::string_view method, std::string_view path,
                                  const std::optional<json::Value>& body = std::nullopt) const;
  // The ids of the account's Public Cloud projects, in the provider's order.
  std::vector<std::string> list_projects() const;
  // The configured project id as given, or else the first listed one.
  std::string resolve_project_id() const;
  // Lists the projects (proving keys, signature and clock) and gives the project the test shows.
  std::string check_connection() const;

  // A resource whose status is not given is unjudged; one on its way is passed over. A listing
  // answer that holds no list fails the check.
  CheckResult judge_instances() const;
  CheckResult judge_volumes() const;
  CheckResult judge_ips() const;
  CheckResult judge_snapshots() const;
  // Every check in order; a failing check adds nothing and never fails the whole.
  std::vector<WastedResource> scan() const;

 private:
  // The items of one collection of the chosen project.
  std::vector<json::Value> project_items(std::string_view collection) const;
  std::int64_t now_seconds() const;

  std::string application_key_;
  std::string application_secret_;
  std::string consumer_key_;
  std::string base_url_;
  std::string project_id_;
  OvhSettings settings_;
  net::HttpClient client_;
};

}  // namespace veydrin::ovh
