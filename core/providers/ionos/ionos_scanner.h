#pragma once
// The IONOS Cloud scanner: one API token, the Cloud API (version 6, or the version an endpoint
// names) and four checks. Servers and volumes are read datacenter by datacenter; every list asks
// depth=1, and the paged collections are read page by page; an answer without its items fails the
// listing. Checks throw on failure: a transport error (net::Error) or a runtime_error with the
// provider's failure text.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/value.h"
#include "core/model/check_result.h"
#include "core/model/wasted_resource.h"
#include "core/net/bearer_api.h"

namespace veydrin::ionos {

inline constexpr const char* kApiBaseUrl = "https://api.ionos.com/cloudapi/v6";
// Items asked for per page of a paged collection: the API's default page size.
inline constexpr int kPageLimit = 1000;

// The API base address for an account's endpoint text: empty gives the public address; a text
// without "http://" or "https://" gets "https://"; "/cloudapi/v6" is added unless the text names a
// version; trailing slashes go.
std::string base_url_for(std::string_view endpoint);

class IonosScanner {
 public:
  // The token is used exactly as given; `options.base_url`, when set, stands in for the endpoint.
  IonosScanner(std::string token, std::string_view endpoint, const net::ApiOptions& options = {});

  // Seconds since the epoch, UTC; tests pin it to check the 30-day boundary.
  std::function<std::int64_t()> now_seconds = net::unix_now_seconds;

  // One GET of base address + path (query included): the parsed reply.
  json::Value request_json(std::string_view path) const;
  // Every item of a paged collection at `path` (no query): its pages one after another.
  std::vector<json::Value> collection(std::string_view path) const;
  // The account's datacenters, and their ids, in the API's order.
  std::vector<json::Value> datacenters() const;
  std::vector<std::string> datacenter_ids() const;
  // Fails unless the token lists at least one datacenter.
  void check_auth() const;

  // A member a judgement needs that is not given (a server's vmState, a block's ipConsumers, a
  // resource's metadata.state, a snapshot's createdDate) leaves the resource unjudged, as does a
  // listing of what may use it that fails. A resource whose metadata.state is neither AVAILABLE
  // nor INACTIVE (BUSY with a change queued, UPDATING, DESTROYING, ...) is passed over.
  CheckResult judge_servers() const;
  CheckResult judge_volumes() const;
  CheckResult judge_ipblocks() const;
  CheckResult judge_snapshots() const;
  // Every check in order; a failing check adds nothing and never fails the whole.
  std::vector<WastedResource> scan() const;

 private:
  net::BearerApi api_;
};

}  // namespace veydrin::ionos
