#pragma once
// The Tianyi Cloud scanner. Its OpenAPI is asked over three base addresses (the regional one,
// filled only with a checked region, then two global ones) and two path variants per call,
// signed with the EOP header signature once per path; the first usable JSON answer wins, an
// answer "{}" moves on to the next variant, a 2xx error object fails the check with the
// provider's code and message, and when no address of any variant answered the check fails with
// the last error. Lists and members are found by trying several names in a fixed order. OOS, its
// object storage, is signed with the S3 signature version 2 and read by text search.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/value.h"
#include "core/model/check_result.h"
#include "core/model/wasted_resource.h"
#include "core/net/endpoint_overrides.h"
#include "core/net/error.h"
#include "core/net/http_client.h"
#include "core/net/sign/signing_seams.h"
#include "core/providers/object_storage/bucket_family.h"

namespace veydrin::tianyi {

inline constexpr std::string_view kRegionPlaceholder = "{region}";
inline constexpr std::string_view kRegionalBase = "https://ctecs-{region}.ctapi.ctyun.cn";
inline constexpr std::string_view kGlobalOpenApiBase = "https://ctecs-global.ctapi.ctyun.cn";
inline constexpr std::string_view kGlobalApiBase = "https://ctapi.ctyun.cn";
inline constexpr std::string_view kOosDomain = "ctyunapi.cn";

struct TianyiSettings {
  std::vector<std::string> openapi_bases = {std::string(kRegionalBase), std::string(kGlobalOpenApiBase),
                                            std::string(kGlobalApiBase)};
  std::string oos_domain = std::string(kOosDomain);
  net::Route route;
  net::Limits limits;
  net::ClientOptions client;      // the test's CA and connect-to map
  net::sign::SigningSeams seams;  // the clock, and the request id (a version-4 UUID)
};

// ---- Readers of OpenAPI answers: the first candidate that fits wins ----

// The first dotted path ("result.instances") that leads through objects to an array.
const json::Value* pick_array(const json::Value& value, std::initializer_list<std::string_view> dotted_paths);
// The first named member that is a JSON string (an empty one included).
std::optional<std::string_view> str_field(const json::Value& value, std::initializer_list<std::string_view> names);
// The first named member that is a JSON integer within the signed 64-bit range.
std::optional<std::int64_t> i64_field(const json::Value& value, std::initializer_list<std::string_view> names);

// ---- Readers of OOS answers, by plain text search ----

// The trimmed text between the first "<tag>" and the next "</tag>"; nullopt when absent or blank.
std::optional<std::string> extract_xml_tag(std::string_view text, std::string_view tag);
// The Name of every <Bucket>...</Bucket> of a bucket list, in document order.
std::vector<std::string> extract_oos_bucket_names(std::string_view text);

// What one API path gave: the first JSON answer of its addresses, or the last failure.
struct OpenApiAttempt {
  std::optional<json::Value> value;
  std::optional<net::Error> failure;
};

class TianyiScanner {
 public:
  // Tests: the endpoint map's fake address for "tianyi" receives every host.
  static TianyiSettings settings_with_endpoints(const net::EndpointOverrides& endpoints);

  TianyiScanner(std::string access_key, std::string secret_key, std::string region, TianyiSettings settings = {});

  const std::string& region() const { return region_; }

  std::string sign_openapi(std::string_view method, std::string_view path, std::int64_t timestamp,
                           std::string_view request_id) const;
  // The path on each base in order; a base that needs the region is left out while the region is
  // not a plain host label.
  std::vector<std::string> build_openapi_urls(std::string_view path) const;
  // One signed GET of one path over the addresses in turn; throws only for an invalid method.
  OpenApiAttempt request_openapi_path(std::string_view method, std::string_view path) const;
  // The variants of one call in turn, as the class comment tells.
  json::Value request_openapi_candidates(std::string_view method, std::initializer_list<std::string_view> paths) const;

  // "AWS {access key}:{signature}" for a GET of `path` on `bucket` with that Date text.
  std::string sign_s3(std::string_view method, std::string_view bucket, std::string_view path,
                      std::string_view date) const;
  // One signed GET to an OOS host: its status and body, or nullopt with no answer.
  std::optional<object_storage::StorageAnswer> oos_get_text(std::string_view host, std::string_view bucket,
                                                            std::string_view path) const;

  std::vector<WastedResource> scan_host() const;
  std::vector<WastedResource> scan_disk() const;
  std::vector<WastedResource> scan_eip() const;
  std::vector<WastedResource> scan_lb() const;
  // A bucket whose facts leave it undecided, or whose name cannot be a host label, is unjudged.
  CheckResult scan_oos() const;
  // scan_oos, then the four OpenAPI checks; a failing check adds nothing.
  std::vector<WastedResource> scan() const;

 private:
  // The object elements of the list `name` in the answer to the two paths.
  std::vector<json::Value> items(std::initializer_list<std::string_view> paths, std::string_view name) const;
  net::Request oos_request(std::string_view host, std::string_view bucket, std::string_view path) const;

  std::string access_key_;
  std::string secret_key_;
  std::string region_;
  TianyiSettings settings_;
  net::HttpClient client_;
};

}  // namespace veydrin::tianyi
