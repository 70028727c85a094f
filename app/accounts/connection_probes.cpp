#include "app/accounts/connection_probes.h"

#include <algorithm>

#include "core/providers/aws/query_client.h"

namespace veydrin::accounts {

const ProbeTable& connection_probes() {
  // One line per provider whose scanner is built: key, then the probe over its credential fields.
  static const ProbeTable table = {};
  return table;
}

std::chrono::milliseconds ProbeContext::limit(std::chrono::milliseconds wanted) const {
  if (deadline == std::chrono::steady_clock::time_point::max()) return wanted;
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return std::max(std::chrono::milliseconds(1), std::min(wanted, left));
}

void aws_describe_regions(const ProbeContext& context) {
  aws::AwsSettings settings;
  settings.http = net::HttpClient({context.extra_ca_file});
  settings.route = context.route;
  settings.endpoints = context.aws_endpoints;
  settings.limits.connect = context.limit(settings.limits.connect);
  settings.limits.total = context.limit(settings.limits.total);
  auto config = aws::load_aws_config(std::move(settings), *context.environment);
  aws::QueryClient(config, aws::kEc2).call("DescribeRegions");
}

}  // namespace veydrin::accounts
