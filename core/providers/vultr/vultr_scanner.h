#pragma once
// The Vultr scanner: one API key, the Vultr API (version 2) and one check per kind of resource
// that costs money and does no work. Checks send their requests one after another on the
// caller's thread, follow the API's cursors and throw on failure: a transport error
// (net::Error), an answer outside 200 to 299, or a body that does not decode (json::Error).
#include <string>
#include <vector>

#include "core/model/check_result.h"
#include "core/model/wasted_resource.h"
#include "core/net/bearer_api.h"

namespace veydrin::vultr {

inline constexpr const char* kApiBaseUrl = "https://api.vultr.com";

class VultrScanner {
 public:
  // The key is used exactly as given. Sends nothing.
  explicit VultrScanner(std::string api_key, const net::ApiOptions& options = {});

  CheckResult scan_instances() const;
  CheckResult scan_blocks() const;
  // A snapshot an instance was deployed from is in use; one without a creation time that reads
  // is unjudged.
  CheckResult scan_snapshots() const;
  CheckResult scan_reserved_ips() const;
  CheckResult scan_load_balancers() const;
  CheckResult scan_object_storage() const;
  // Every check in order; a failing check adds nothing and never fails the whole.
  std::vector<WastedResource> scan() const;

 private:
  net::BearerApi api_;
};

}  // namespace veydrin::vultr
