#pragma once
// The Tianyi Cloud scanner. Its OpenAPI answers at one global host per product (ECS, EBS, VPC,
// ELB); every request carries the region's pool id (`regionID`) in its JSON body or query and is
// signed with the EOP header signature (tianyi_signers.h). An answer counts only when it says
// statusCode 800 and carries its returnObj: an error status, another statusCode or a 2xx answer
// without them fails the check with the cloud's code and message, so an empty or foreign answer
// never reads as an empty account. Listings follow pageNo up to totalPage. OOS, its object storage,
// is signed with the S3 signature version 2 and judged with the bucket family.
#include <cstdint>
#include <optional>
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

namespace veydrin::tianyi {

inline constexpr std::string_view kEcsHost = "ctecs-global.ctapi.ctyun.cn";
inline constexpr std::string_view kEbsHost = "ebs-global.ctapi.ctyun.cn";
inline constexpr std::string_view kVpcHost = "ctvpc-global.ctapi.ctyun.cn";
inline constexpr std::string_view kElbHost = "ctelb-global.ctapi.ctyun.cn";
inline constexpr std::string_view kOosDomain = "ctyunapi.cn";

struct TianyiSettings {
  std::string ecs_host = std::string(kEcsHost);
  std::string ebs_host = std::string(kEbsHost);
  std::string vpc_host = std::string(kVpcHost);
  std::string elb_host = std::string(kElbHost);
  std::string oos_domain = std::string(kOosDomain);
  net::Route route;
  net::Limits limits;
  net::ClientOptions client;      // the test's CA and connect-to map
  net::sign::SigningSeams seams;  // the clock, and the request id (a version-4 UUID)
};

using OpenApiParams = std::vector<std::pair<std::string, std::string>>;

// The query of a request as it is sent and signed: names sorted, names and values percent-encoded.
std::string eop_query(OpenApiParams params);

// ---- Readers of OOS answers, by plain text search ----

// The trimmed text between the first "<tag>" and the next "</tag>"; nullopt when absent or blank.
std::optional<std::string> extract_xml_tag(std::string_view text, std::string_view tag);
// The Name of every <Bucket>...</Bucket> of a bucket list, in document order.
std::vector<std::string> extract_oos_bucket_names(std::string_view text);

class TianyiScanner {
 public:
  // Tests: the endpoint map's fake address for "tianyi" receives every host.
  static TianyiSettings settings_with_endpoints(const net::EndpointOverrides& endpoints);

  TianyiScanner(std::string access_key, std::string secret_key, std::string region, TianyiSettings settings = {});

  const std::string& region() const { return region_; }

  // One signed OpenAPI request: `query` in the URL, `body` (when given) sent as JSON. The answer's
  // returnObj; throws the refusal or the unreadable answer.
  json::Value call(const std::string& host, std::string_view method, std::string_view path, OpenApiParams query,
                   const json::Value* body = nullptr) const;

  // Stopped hosts (instanceStatus "stopped"; every passing state is left alone) not protected from
  // deletion; a yearly or monthly one (onDemand false) is only worth a look.
  CheckResult judge_host() const;
  // Idle disks ("unattached", "detached", "available") that name no instance and no attachment,
  // and are not frozen; a status the description does not name leaves the disk unjudged.
  CheckResult judge_disk() const;
  // Addresses "DOWN" that name no association, no port and no private address they are bound to;
  // a periodic or packaged one is only worth a look.
  CheckResult scan_eip() const;
  // ACTIVE load balancers not protected from deletion without listeners, or whose listeners and
  // rules redirect nowhere and forward to target groups holding no target; one switched off by
  // its administrator is only worth a look.
  CheckResult scan_lb() const;
  // A bucket whose facts leave it undecided, or whose name cannot be a host label, is unjudged.
  CheckResult scan_oos() const;
  // scan_oos, then the four OpenAPI checks; a failing check adds nothing.
  std::vector<WastedResource> scan() const;

  // "AWS {access key}:{signature}" for a GET of `path` on `bucket` with that Date text.
  std::string sign_s3(std::string_view method, std::string_view bucket, std::string_view path,
                      std::string_view date) const;
  // One signed GET to an OOS host: its status and body, or nullopt with no answer.
  std::optional<object_storage::StorageAnswer> oos_get_text(std::string_view host, std::string_view bucket,
                                                            std::string_view path) const;

 private:
  // Every element of returnObj.{member}, page after page, from a POST of a JSON body (`in_body`)
  // or a GET with the pages in the query: up to totalPage, else totalCount; a full page that
  // names neither fails the listing.
  std::vector<json::Value> list_pages(const std::string& host, std::string_view path, std::string_view member,
                                      int page_size, bool in_body) const;
  // The returnObj of a GET that answers a plain list.
  json::Value list_of(std::string_view path, OpenApiParams query) const;
  // Whether an ACTIVE balancer serves nothing: no listener, or listeners and rules that redirect
  // nowhere and forward only to target groups without targets. nullopt after recording why its
  // lists could not be read.
  std::optional<bool> serves_nothing(const std::string& id, std::vector<Unjudged>& unjudged) const;
  net::Request oos_request(std::string_view host, std::string_view bucket, std::string_view path) const;

  std::string access_key_;
  std::string secret_key_;
  std::string region_;
  TianyiSettings settings_;
  net::HttpClient client_;
};

}  // namespace veydrin::tianyi
