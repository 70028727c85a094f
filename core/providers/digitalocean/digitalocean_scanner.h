#pragma once
// The DigitalOcean scanner: one API token, the DigitalOcean API (version 2) and one check per
// kind of resource that costs money and does no work. Checks send their requests one after
// another on the caller's thread, follow the API's pages and throw on failure: a transport
// error (net::Error), an answer outside 200 to 299, or a body that does not decode (json::Error).
#include <string>
#include <vector>

#include "core/model/check_result.h"
#include "core/model/wasted_resource.h"
#include "core/net/bearer_api.h"

namespace veydrin::digitalocean {

inline constexpr const char* kApiBaseUrl = "https://api.digitalocean.com";
// A CDN endpoint whose origin holds this suffix fronts a Spaces bucket.
inline constexpr const char* kSpacesHostSuffix = "digitaloceanspaces.com";

class DigitalOceanScanner {
 public:
  // The token is used exactly as given. Sends nothing.
  explicit DigitalOceanScanner(std::string token, const net::ApiOptions& options = {});

  CheckResult scan_droplets() const;
  // Droplets a volume, address or load balancer names: null or none is none, left out unjudged.
  CheckResult scan_volumes() const;
  CheckResult scan_ips() const;
  // A regional load balancer a global one targets is in use.
  CheckResult scan_load_balancers() const;
  // A snapshot a droplet was built from is in use.
  CheckResult scan_snapshots() const;
  CheckResult scan_cdn_endpoints() const;
  // Every check in order; a failing check adds nothing and never fails the whole.
  std::vector<WastedResource> scan() const;

 private:
  net::BearerApi api_;
};

// The status of GET /v2/account with the token, 0 when no answer came (a transport failure, a
// token that cannot be sent).
long account_status(const std::string& token, const net::ApiOptions& options = {});
// True when GET /v2/account with the token answers 200 to 299; false for any other answer
// and for any failure.
bool check_auth(const std::string& token, const net::ApiOptions& options = {});

}  // namespace veydrin::digitalocean
