#pragma once
// The Huawei Cloud scanner: an access key pair, a region and a project, the service APIs under
// SDK-HMAC-SHA256 (the canonical URI ends in "/" though the URL does not; the query is signed
// exactly as sent) and OBS requests under the OBS header signature. Region and project id must
// match strict patterns before they become part of a host or a path; a check with an invalid
// value fails. Checks throw on failure: a transport error, or a net::Error (service) with the
// cloud's error_code and error_msg for an error status or an error body. A resource that one
// refused request about it leaves unknown is returned unjudged.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json/value.h"
#include "core/model/check_result.h"
#include "core/model/wasted_resource.h"
#include "core/net/endpoint_overrides.h"
#include "core/net/http_client.h"
#include "core/net/sign/signing_seams.h"
#include "core/providers/object_storage/bucket_family.h"

namespace veydrin::huawei {

using QueryParams = std::vector<std::pair<std::string, std::string>>;

struct HuaweiSettings {
  std::string api_domain = "myhuaweicloud.com";  // service hosts "{service}.{region}.{domain}", OBS "obs..."
  net::Route route;
  net::Limits limits;
  net::ClientOptions client;  // tests: their CA and connect-to map
  net::sign::SigningSeams seams;
};

// The canonical request of SDK-HMAC-SHA256 for a request without body; `query` is the encoded
// query as sent (names sorted).
std::string sdk_canonical_request(std::string_view method, std::string_view path, std::string_view query,
                                  std::string_view host, std::string_view sdk_date);
std::string sign_sdk(std::string_view access_key, std::string_view secret_key, std::string_view method,
                     std::string_view path, std::string_view query, std::string_view host, std::string_view sdk_date);
// "OBS {access key}:{base64 HMAC-SHA1 of method, empty Content-MD5 and Content-Type, date, resource}".
std::string obs_authorization(std::string_view access_key, std::string_view secret_key, std::string_view method,
                              std::string_view date, std::string_view canonical_resource);
// The bucket's hosts in the order they are tried: regional (when the region is not blank), then global.
std::vector<std::string> obs_bucket_hosts(std::string_view bucket, std::string_view region, std::string_view domain);
// Letters, digits, "-" and "_", 1 to 64 of them: what a project id may hold as a path segment.
bool is_valid_project_id(std::string_view project_id);

class HuaweiScanner {
 public:
  HuaweiScanner(std::string access_key, std::string secret_key, std::string region, std::string project_id,
                HuaweiSettings settings = {});

  static HuaweiSettings settings_with_endpoints(const net::EndpointOverrides& endpoints);

  // One signed request to {service}.{region}.{domain}; the query's names are sorted and its
  // parts encoded before it is both sent and signed. An error status or error body throws.
  json::Value request(std::string_view service, std::string_view method, std::string_view path,
                      QueryParams query) const;
  // One OBS GET; the answer whatever its status. Throws only when nothing came back.
  object_storage::StorageAnswer obs_get(const std::string& host, std::string_view target,
                                        std::string_view canonical_resource) const;

  // A frozen or order-locked server is left alone; a yearly or monthly server, disk, address or
  // database is only worth a look.
  CheckResult scan_ecs() const;
  CheckResult scan_evs() const;
  CheckResult scan_eips() const;
  CheckResult scan_rds() const;
  // A balancer whose listeners or pools cannot be counted is unjudged; a frozen one is left alone;
  // one offline with listeners and pools, protected in the console or prepaid is worth a look.
  CheckResult scan_load_balancers() const;
  // A bucket whose facts leave it undecided (refused, unreadable, gone) is unjudged.
  CheckResult scan_obs() const;
  std::vector<WastedResource> scan() const;

  const std::string& region() const { return region_; }

 private:
  enum class Paging { page_number, item_offset, marker };
  // Every page of a listing under /{version}/{project}{suffix}; `judge` sees each list.
  void for_each_page(std::string_view service, std::string_view version, std::string_view suffix, QueryParams query,
                     std::string_view list_member, Paging paging,
                     const std::function<void(const json::Value& items)>& judge) const;
  std::size_t count_items(std::string_view suffix, std::string_view list_member, const std::string& lb_id) const;

  std::string access_key_;
  std::string secret_key_;
  std::string region_;
  std::string project_id_;
  HuaweiSettings settings_;
  net::HttpClient client_;
};

}  // namespace veydrin::huawei
