#pragma once
// The Linode scanner: one API token, the Linode API (version 4) and one check per kind of
// resource that costs money and does no work. The Akamai scanner runs these same checks.
// Checks send their requests one after another on the caller's thread, follow the API's pages
// and throw on failure: a transport error (net::Error), an answer outside 200 to 299, or a body
// that does not decode (json::Error). A follow-up read that fails for one resource makes that
// resource unknown, never idle: it is not reported, and the check goes on with the others.
#include <string>
#include <vector>

#include "core/model/check_result.h"
#include "core/model/wasted_resource.h"
#include "core/net/bearer_api.h"

namespace veydrin::linode {

inline constexpr const char* kApiBaseUrl = "https://api.linode.com";

class LinodeScanner {
 public:
  // The token is used exactly as given. Sends nothing.
  explicit LinodeScanner(std::string token, const net::ApiOptions& options = {});

  // Instances, volumes and NodeBalancers are listed on v4 and their locks read from the same
  // listing on v4beta: a locked one is for review, and one whose locks cannot be read is unjudged.
  CheckResult scan_instances() const;
  CheckResult scan_volumes() const;
  CheckResult scan_ips() const;
  // An image an instance was deployed from is in use.
  CheckResult scan_snapshots() const;
  // A bucket empty by its counts, which say nothing of earlier versions or uploads in progress,
  // is for review.
  CheckResult scan_buckets() const;
  // A NodeBalancer without nodes is unused; one whose nodes are all down is for review (they may
  // be restarting). One whose configs, or an instance whose stats, cannot be read is unjudged.
  CheckResult scan_nodebalancers() const;
  CheckResult scan_oversized_instances() const;
  // Every check in order; a failing check adds nothing and never fails the whole.
  std::vector<WastedResource> scan() const;

 private:
  net::BearerApi api_;
};

}  // namespace veydrin::linode
