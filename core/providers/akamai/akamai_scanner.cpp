#include "core/providers/akamai/akamai_scanner.h"

#include <stdexcept>

#include "core/providers/akamai/akamai_check_table.h"
#include "core/text/utf8.h"

namespace veydrin::akamai {

AkamaiScanner::AkamaiScanner(std::string_view token, const net::ApiOptions& options)
    : token_(text::trim(token)), api_("Akamai", linode::kApiBaseUrl, token_, options), inner_(token_, options) {}

void AkamaiScanner::check_auth() const {
  if (token_.empty()) throw std::runtime_error("Akamai API token is required");
  auto answer = api_.send("/v4/profile");
  if (!answer.ok())
    throw std::runtime_error("Akamai authentication failed (status " + std::to_string(answer.status) + ")");
}

std::vector<WastedResource> AkamaiScanner::normalize_provider(std::vector<WastedResource> findings) {
  static constexpr std::string_view from = "Linode", to = "Akamai";
  for (auto& f : findings) {
    f.provider = "Akamai";
    for (auto at = f.resource_type.find(from); at != std::string::npos; at = f.resource_type.find(from, at + to.size()))
      f.resource_type.replace(at, from.size(), to);
  }
  return findings;
}

CheckResult AkamaiScanner::normalize_result(CheckResult result) {
  result.found = normalize_provider(std::move(result.found));
  return result;
}

CheckResult AkamaiScanner::scan_instances() const { return normalize_result(inner_.scan_instances()); }
CheckResult AkamaiScanner::scan_volumes() const { return normalize_result(inner_.scan_volumes()); }
CheckResult AkamaiScanner::scan_ips() const { return normalize_result(inner_.scan_ips()); }
CheckResult AkamaiScanner::scan_nodebalancers() const { return normalize_result(inner_.scan_nodebalancers()); }
CheckResult AkamaiScanner::scan_snapshots() const { return normalize_result(inner_.scan_snapshots()); }
CheckResult AkamaiScanner::scan_oversized_instances() const {
  return normalize_result(inner_.scan_oversized_instances());
}
CheckResult AkamaiScanner::scan_buckets() const { return normalize_result(inner_.scan_buckets()); }

std::vector<WastedResource> AkamaiScanner::scan() const { return run_whole_scan(*this, kChecks); }

}  // namespace veydrin::akamai
