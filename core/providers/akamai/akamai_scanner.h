#pragma once
// The Akamai scanner: Akamai accounts are served by the Linode API with the same token and the
// same kinds of resources, so it runs the Linode checks through a Linode scanner of its own and
// renames their findings. Its only request of its own is the connection test.
#include <string>
#include <vector>

#include "core/providers/linode/linode_scanner.h"

namespace veydrin::akamai {

class AkamaiScanner {
 public:
  // The token is trimmed of white space at both ends; the Linode scanner gets the same text.
  explicit AkamaiScanner(std::string_view token, const net::ApiOptions& options = {});

  // GET /v4/profile. Throws std::runtime_error "Akamai API token is required" (nothing sent)
  // or "Akamai authentication failed (status {})", and net::Error on transport failure.
  void check_auth() const;

  // Each runs the Linode check of the same name and renames its findings; a failure is the
  // Linode check's, unchanged.
  CheckResult scan_instances() const;
  CheckResult scan_volumes() const;
  CheckResult scan_ips() const;
  CheckResult scan_nodebalancers() const;
  CheckResult scan_snapshots() const;
  CheckResult scan_oversized_instances() const;
  CheckResult scan_buckets() const;
  // Every check in order; a failing check adds nothing and never fails the whole.
  std::vector<WastedResource> scan() const;

  const linode::LinodeScanner& inner() const { return inner_; }

  // Provider "Akamai", and every "Linode" in the resource type (case-sensitive) made "Akamai".
  static std::vector<WastedResource> normalize_provider(std::vector<WastedResource> findings);
  // The same for the findings of a check that may have left something unjudged.
  static CheckResult normalize_result(CheckResult result);

 private:
  std::string token_;
  net::BearerApi api_;
  linode::LinodeScanner inner_;
};

}  // namespace veydrin::akamai
