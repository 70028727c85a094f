// The providers whose saved accounts get a live step in the monitor, one row per provider key:
// credential form, the constructor's members with their defaults, and the scanner with its two
// checks. A provider adds its row when its scanner lands.
#include <memory>

#include "app/monitor/live_checks.h"
#include "core/providers/akamai/akamai_scanner.h"
#include "core/providers/digitalocean/digitalocean_scanner.h"
#include "core/providers/linode/linode_scanner.h"
#include "core/providers/s3_compatible/store_scanner.h"
#include "core/providers/vultr/vultr_scanner.h"

namespace veydrin::monitor {
namespace {

using Values = std::vector<std::string>;

net::ApiOptions api_options(const LiveCheckContext& context) {
  net::ApiOptions options;
  options.base_url = context.base_url;
  options.route = context.route;
  options.extra_ca_file = context.extra_ca_file;
  return options;
}

template <class Scanner>
using Check = std::vector<WastedResource> (Scanner::*)() const;

// The scanner kept for the account's checks, which run in the order given.
template <class Scanner>
LiveScanner checks_of(std::shared_ptr<const Scanner> scanner, std::vector<Check<Scanner>> checks) {
  return [scanner, checks = std::move(checks)](LiveCheckRun& run) {
    for (auto check : checks) run.check([&] { return ((*scanner).*check)(); });
  };
}

// A provider whose scanner takes one token and the API options.
template <class Scanner>
MonitorProvider token_provider(std::string_view member, Check<Scanner> first, Check<Scanner> second) {
  return {CredentialForm::json_or_token, {{member}}, [first, second](const Values& values, const LiveCheckContext& c) {
            return checks_of<Scanner>(std::make_shared<const Scanner>(values[0], api_options(c)), {first, second});
          }};
}

// An S3-compatible store: its keys, region and endpoint are the credentials' own; the
// endpoint, not the test hook, says where requests go.
MonitorProvider store_provider(const s3_compatible::StoreMember& member) {
  return {CredentialForm::json,
          {{"access_key"}, {"secret_key"}, {"region", member.default_region}, {"endpoint"}},
          [&member](const Values& values, const LiveCheckContext& c) {
            s3_compatible::StoreConnection connection;
            connection.http = net::HttpClient({c.extra_ca_file});
            connection.route = c.route;
            auto scanner = std::make_shared<const s3_compatible::StoreScanner>(member, values[0], values[1], values[2],
                                                                               values[3], std::move(connection));
            return checks_of<s3_compatible::StoreScanner>(scanner,
                                                          {&s3_compatible::StoreScanner::scan_empty_buckets,
                                                           &s3_compatible::StoreScanner::scan_missing_lifecycle});
          }};
}

MonitorProviderTable build_table() {
  MonitorProviderTable table = {
      {"digitalocean", token_provider("token", &digitalocean::DigitalOceanScanner::scan_droplets,
                                      &digitalocean::DigitalOceanScanner::scan_volumes)},
      {"linode", token_provider("token", &linode::LinodeScanner::scan_instances, &linode::LinodeScanner::scan_volumes)},
      {"vultr", token_provider("api_key", &vultr::VultrScanner::scan_instances, &vultr::VultrScanner::scan_blocks)},
      {"akamai", token_provider("token", &akamai::AkamaiScanner::scan_instances, &akamai::AkamaiScanner::scan_volumes)},
  };
  for (const auto& member : s3_compatible::store_members())
    table.emplace(std::string(member.key), store_provider(member));
  return table;
}

}  // namespace

const MonitorProviderTable& monitor_providers() {
  static const MonitorProviderTable table = build_table();
  return table;
}

}  // namespace veydrin::monitor
