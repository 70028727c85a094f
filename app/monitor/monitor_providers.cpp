// The providers whose saved accounts get a live step in the monitor, one row per provider key:
// credential form, the constructor's members with their defaults, and the scanner with its two
// checks. A provider adds its row when its scanner lands.
#include <memory>
#include <utility>

#include "app/monitor/live_checks.h"
#include "core/providers/akamai/akamai_scanner.h"
#include "core/providers/alibaba/alibaba_scanner.h"
#include "core/providers/azure/azure_scanner.h"
#include "core/providers/baidu/baidu_scanner.h"
#include "core/providers/cloudflare/cloudflare_scanner.h"
#include "core/providers/digitalocean/digitalocean_scanner.h"
#include "core/providers/exoscale/exoscale_scanner.h"
#include "core/providers/gcp/gcp_scanner.h"
#include "core/providers/hetzner/hetzner_scanner.h"
#include "core/providers/huawei/huawei_scanner.h"
#include "core/providers/ibm/ibm_scanner.h"
#include "core/providers/ionos/ionos_scanner.h"
#include "core/providers/linode/linode_scanner.h"
#include "core/providers/oracle/oracle_scanner.h"
#include "core/providers/ovh/ovh_scanner.h"
#include "core/providers/rest_template/template_scanner.h"
#include "core/providers/s3_compatible/store_scanner.h"
#include "core/providers/scaleway/scaleway_scanner.h"
#include "core/providers/tencent/tencent_scanner.h"
#include "core/providers/tianyi/tianyi_scanner.h"
#include "core/providers/volcengine/volcengine_scanner.h"
#include "core/providers/vultr/vultr_scanner.h"

namespace veydrin::monitor {
namespace {

using Values = std::vector<std::string>;

// Shared by the builders whose scanners take net::ApiOptions. An empty base_url is passed on as it
// is, which leaves the provider's own address in force.
net::ApiOptions api_options(const LiveCheckContext& context) {
  net::ApiOptions options;
  options.base_url = context.base_url;
  options.route = context.route;
  options.extra_ca_file = context.extra_ca_file;
  return options;
}

// A check is a const member function without arguments that returns findings. It has to be const
// because the scanner is held as a shared pointer to const; a query that needs an argument, like
// gcp's per-location call, cannot use this type.
template <class Scanner>
using Check = std::vector<WastedResource> (Scanner::*)() const;

// The scanner kept for the account's checks, which run in the order given.
template <class Scanner>
LiveScanner checks_of(std::shared_ptr<const Scanner> scanner, std::vector<Check<Scanner>> checks) {
  // The returned function owns a share of the scanner, which therefore lives as long as any copy
  // of that function. A shared pointer is needed because std::function requires a copyable target,
  // which a unique pointer captured here would not give.
  return [scanner, checks = std::move(checks)](LiveCheckRun& run) {
    // Each query gets its own run.check call, so when the first throws the second still runs.
    // Capturing by reference is enough, since check calls the function before it returns.
    for (auto check : checks) run.check([&] { return ((*scanner).*check)(); });
  };
}

// A cloud whose scanner takes its `N` text members, in order, then the API options.
template <class Scanner, std::size_t N>
MonitorProvider members_provider(CredentialForm form, std::vector<CredentialMember> members, Check<Scanner> first,
                                 Check<Scanner> second) {
  // N must equal the number of members: read_monitor_credentials yields one value per member, and
  // the builder indexes values[0] to values[N-1] without a bounds check. The token form yields
  // exactly one value whatever the list says, so it fits only N = 1, as for hetzner. The two
  // member pointers are copied into the builder, which runs later, once for each account.
  return {form, std::move(members), [first, second](const Values& values, const LiveCheckContext& c) {
            auto scanner = [&]<std::size_t... I>(std::index_sequence<I...>) {
              return std::make_shared<const Scanner>(values[I]..., api_options(c));
            }
            (std::make_index_sequence<N>{});
            return checks_of<Scanner>(std::move(scanner), {first, second});
          }};
}

// A provider whose scanner takes one token and the API options.
template <class Scanner>
MonitorProvider token_provider(std::string_view member, Check<Scanner> first, Check<Scanner> second) {
  // The member name matters only when the text is JSON: vultr looks for "api_key" and linode for
  // "token". Plain text becomes the single value under either name.
  return members_provider<Scanner, 1>(CredentialForm::json_or_token, {{member}}, first, second);
}

// An S3-compatible store: its keys, region and endpoint are the credentials' own; the
// endpoint, not the test hook, says where requests go.
MonitorProvider store_provider(const s3_compatible::StoreMember& member) {
  // The builder keeps a reference to the store's description, not a copy, so that description must
  // live as long as the table. Only the region has a default, and it comes from the store itself.
  return {CredentialForm::json,
          {{"access_key"}, {"secret_key"}, {"region", member.default_region}, {"endpoint"}},
          [&member](const Values& values, const LiveCheckContext& c) {
            // The extra CA goes into the HTTP client and the proxy into the connection beside it,
            // so both have to be set for requests to follow the account's route and accept a test
            // server.
            s3_compatible::StoreConnection connection;
            connection.http = net::HttpClient({c.extra_ca_file});
            connection.route = c.route;
            // Indexes 0 to 3 are access key, secret key, region and endpoint, as in the member
            // list above. All four are strings, so a changed order would still compile and send
            // the wrong value.
            auto scanner = std::make_shared<const s3_compatible::StoreScanner>(member, values[0], values[1], values[2],
                                                                               values[3], std::move(connection));
            return checks_of<s3_compatible::StoreScanner>(scanner,
                                                          {&s3_compatible::StoreScanner::scan_empty_buckets,
                                                           &s3_compatible::StoreScanner::scan_missing_lifecycle});
          }};
}

// The account's route and the test's CA on a scanner's settings.
template <class Settings>
Settings with_route(Settings settings, const LiveCheckContext& context) {
  // Works for settings that hold route and extra_ca_file directly. The signed clouds keep the CA
  // one level deeper, under client, and set it themselves in signed_provider. The settings come in
  // by value, so the caller's object is not changed.
  settings.route = context.route;
  settings.extra_ca_file = context.extra_ca_file;
  return settings;
}

MonitorProvider azure_provider() {
  return {CredentialForm::azure_record,
          {{"subscription_id"}, {"tenant_id"}, {"client_id"}, {"client_secret"}},
          [](const Values& values, const LiveCheckContext& c) {
            // The braces fill the credentials by position, so this order must match both the
            // member list above and the fields of AzureCredentials.
            azure::AzureCredentials credentials{values[0], values[1], values[2], values[3]};
            // This is the one builder here that passes on the run's policy; the other rows'
            // scanners are built without those thresholds.
            auto scanner = std::make_shared<const azure::AzureScanner>(
                std::move(credentials), c.policy, with_route(azure::AzureSettings::with_endpoints(c.endpoints), c));
            return checks_of<azure::AzureScanner>(
                scanner, {&azure::AzureScanner::scan_idle_vms, &azure::AzureScanner::scan_disks});
          }};
}

// Disks, then one recommendation call per location; a refused location list ends the sequence
// after the disks, and a refused location costs only its own rows.
MonitorProvider gcp_provider() {
  // The member list is empty because the key_file form returns the whole text as values[0]. If
  // from_json throws, build_monitor_scanner catches it and the account has no live step.
  return {CredentialForm::key_file, {}, [](const Values& values, const LiveCheckContext& c) -> LiveScanner {
            auto scanner = std::make_shared<const gcp::GcpScanner>(
                gcp::GcpScanner::from_json(values[0], with_route(gcp::GcpSettings::with_endpoints(c.endpoints), c)));
            // checks_of does not fit here, since the number of queries is known only once the
            // locations have been listed. With two locations the run makes three checks: the
            // disks, then one for each location. The list call stands outside run.check, so its
            // exception leaves this function and is caught in run_live_checks.
            return [scanner](LiveCheckRun& run) {
              run.check([&] { return scanner->scan_disks(); });
              for (const auto& location : scanner->list_idle_vm_recommendation_zones())
                run.check([&] { return scanner->scan_idle_vm_recommendations(location); });
            };
          }};
}

// OVHcloud: five members, the regional hosts from the endpoint map (tests) or the provider's own.
MonitorProvider ovh_provider() {
  // The five values are passed by position and the endpoint is the fourth, so text without that
  // member gives "eu" as values[3]. The json form demands no value, so a missing key arrives as an
  // empty string and the constructor has to judge it.
  return {
      CredentialForm::json,
      {{"application_key"}, {"application_secret"}, {"consumer_key"}, {"endpoint", "eu"}, {"project_id"}},
      [](const Values& values, const LiveCheckContext& c) {
        auto scanner =
            std::make_shared<const ovh::OvhScanner>(values[0], values[1], values[2], values[3], values[4],
                                                    with_route(ovh::OvhSettings::with_endpoints(c.endpoints), c));
        return checks_of<ovh::OvhScanner>(scanner, {&ovh::OvhScanner::scan_instances, &ovh::OvhScanner::scan_volumes});
      }};
}

// IBM Cloud: stopped instances and unattached volumes of the account's region.
MonitorProvider ibm_provider() {
  // The two cos members have no default, so credentials that omit them give empty strings in
  // values[2] and values[3]. The scanner is still built with four arguments unless its constructor
  // refuses them.
  return {CredentialForm::json,
          {{"api_key"}, {"region", "us-south"}, {"cos_endpoint"}, {"cos_service_instance_id"}},
          [](const Values& values, const LiveCheckContext& c) {
            auto scanner =
                std::make_shared<const ibm::IbmScanner>(values[0], values[1], values[2], values[3],
                                                        with_route(ibm::IbmSettings::with_endpoints(c.endpoints), c));
            return checks_of<ibm::IbmScanner>(scanner,
                                              {&ibm::IbmScanner::scan_instances, &ibm::IbmScanner::scan_block_storage});
          }};
}

// Oracle Cloud: stopped instances and unattached block volumes.
MonitorProvider oracle_provider() {
  // The region stands last with its default, so four identity values and no region give
  // "us-ashburn-1" as values[4].
  return {CredentialForm::json,
          {{"tenancy_id"}, {"user_id"}, {"fingerprint"}, {"private_key"}, {"region", "us-ashburn-1"}},
          [](const Values& values, const LiveCheckContext& c) {
            auto scanner = std::make_shared<const oracle::OracleScanner>(
                values[0], values[1], values[2], values[3], values[4],
                with_route(oracle::OracleSettings::with_endpoints(c.endpoints), c));
            return checks_of<oracle::OracleScanner>(
                scanner, {&oracle::OracleScanner::scan_instances, &oracle::OracleScanner::scan_block_volumes});
          }};
}

// A signed-API cloud: its members in constructor order, its settings from the endpoint map
// (tests), then the account's route and the test's CA.
template <class Scanner, std::size_t N>
MonitorProvider signed_provider(std::vector<CredentialMember> members, Check<Scanner> first, Check<Scanner> second) {
  // Scanner must offer a static settings_with_endpoints, whose result has route and
  // client.extra_ca_file, and a constructor taking N strings and then those settings. As in
  // members_provider, N has to match the length of the member list, because the values are indexed
  // without a check.
  return {CredentialForm::json, std::move(members), [first, second](const Values& values, const LiveCheckContext& c) {
            auto settings = Scanner::settings_with_endpoints(c.endpoints);
            settings.route = c.route;
            settings.client.extra_ca_file = c.extra_ca_file;
            auto scanner = [&]<std::size_t... I>(std::index_sequence<I...>) {
              return std::make_shared<const Scanner>(values[I]..., settings);
            }
            (std::make_index_sequence<N>{});
            return checks_of<Scanner>(std::move(scanner), {first, second});
          }};
}

// A cloud on the shared REST template: the members it reads, in constructor order.
MonitorProvider template_provider(std::string_view key, CredentialForm form, std::vector<CredentialMember> members) {
  // The names are copied out before members is moved into the row, because the builder receives
  // only values and cannot see the row it belongs to. They are views, as is the key, so the text
  // behind them must outlive the table; the string literals in build_table do.
  std::vector<std::string_view> names;
  for (const auto& member : members) names.push_back(member.name);
  return {form, std::move(members), [key, names](const Values& values, const LiveCheckContext& c) {
            rest_template::TemplateCredentials credentials;
            // Pairs each member name with the credential field it fills. A new member name needs
            // an entry here as well, since a value whose name matches no slot is not passed on.
            const std::pair<std::string_view, std::string*> slots[] = {{"token", &credentials.token},
                                                                       {"username", &credentials.username},
                                                                       {"password", &credentials.password},
                                                                       {"client_id", &credentials.client_id},
                                                                       {"client_secret", &credentials.client_secret},
                                                                       {"endpoint", &credentials.endpoint},
                                                                       {"project_id", &credentials.project_id}};
            // names[i] and values[i] belong together because both follow the member order. For
            // upcloud, values[0] goes to username, values[1] to password and values[2] to
            // endpoint, while token and the rest keep their initial state.
            for (std::size_t i = 0; i < names.size(); ++i)
              for (const auto& [name, slot] : slots)
                if (names[i] == name) *slot = values[i];
            rest_template::TemplateOptions options;
            options.api = api_options(c);
            // The slots point into credentials, so the move must come after the loop that fills
            // them.
            auto scanner = std::make_shared<const rest_template::TemplateScanner>(rest_template::template_member(key),
                                                                                  std::move(credentials), options);
            return checks_of<rest_template::TemplateScanner>(scanner, {&rest_template::TemplateScanner::scan_instances,
                                                                       &rest_template::TemplateScanner::scan_volumes});
          }};
}

MonitorProviderTable build_table() {
  // Building the table contacts no provider and reads no credentials; it stores only forms, member
  // lists and builder functions. A scanner comes into being later, when an account with that key
  // is checked.
  MonitorProviderTable table = {
      {"digitalocean", token_provider("token", &digitalocean::DigitalOceanScanner::scan_droplets,
                                      &digitalocean::DigitalOceanScanner::scan_volumes)},
      {"linode", token_provider("token", &linode::LinodeScanner::scan_instances, &linode::LinodeScanner::scan_volumes)},
      {"vultr", token_provider("api_key", &vultr::VultrScanner::scan_instances, &vultr::VultrScanner::scan_blocks)},
      {"akamai", token_provider("token", &akamai::AkamaiScanner::scan_instances, &akamai::AkamaiScanner::scan_volumes)},
      {"azure", azure_provider()},
      {"gcp", gcp_provider()},
      {"ovh", ovh_provider()},
      {"ibm", ibm_provider()},
      {"oracle", oracle_provider()},
      {"cloudflare", members_provider<cloudflare::CloudflareScanner, 2>(
                         CredentialForm::json, {{"token"}, {"account_id"}}, &cloudflare::CloudflareScanner::scan_dns,
                         &cloudflare::CloudflareScanner::scan_r2)},
      {"hetzner", members_provider<hetzner::HetznerScanner, 1>(CredentialForm::token, {{"token"}},
                                                               &hetzner::HetznerScanner::scan_servers,
                                                               &hetzner::HetznerScanner::scan_volumes)},
      {"scaleway", members_provider<scaleway::ScalewayScanner, 2>(CredentialForm::json_or_token, {{"token"}, {"zones"}},
                                                                  &scaleway::ScalewayScanner::scan_servers,
                                                                  &scaleway::ScalewayScanner::scan_volumes)},
      {"ionos", members_provider<ionos::IonosScanner, 2>(CredentialForm::json_or_token, {{"token"}, {"endpoint"}},
                                                         &ionos::IonosScanner::scan_servers,
                                                         &ionos::IonosScanner::scan_volumes)},
      {"exoscale", members_provider<exoscale::ExoscaleScanner, 3>(
                       CredentialForm::json, {{"api_key"}, {"secret_key"}, {"endpoint"}},
                       &exoscale::ExoscaleScanner::scan_instances, &exoscale::ExoscaleScanner::scan_volumes)},
  };
  // emplace leaves an existing row alone, so if a key occurs twice the earlier row wins. That
  // holds for all the additions below, including the stores added by the loop at the end.
  table.emplace(
      "baidu", signed_provider<baidu::BaiduScanner, 3>({{"access_key"}, {"secret_key"}, {"region", "bj"}},
                                                       &baidu::BaiduScanner::scan_bcc, &baidu::BaiduScanner::scan_cds));
  table.emplace("volcengine",
                signed_provider<volcengine::VolcengineScanner, 3>(
                    {{"access_key"}, {"secret_key"}, {"region", "cn-beijing"}},
                    &volcengine::VolcengineScanner::scan_instances, &volcengine::VolcengineScanner::scan_ebs));
  table.emplace("tianyi", signed_provider<tianyi::TianyiScanner, 3>(
                              {{"access_key"}, {"secret_key"}, {"region", "cn-east-1"}},
                              &tianyi::TianyiScanner::scan_host, &tianyi::TianyiScanner::scan_disk));
  table.emplace("alibaba", signed_provider<alibaba::AlibabaScanner, 3>(
                               {{"access_key_id"}, {"access_key_secret"}, {"region_id", "cn-hangzhou"}},
                               &alibaba::AlibabaScanner::scan_disks, &alibaba::AlibabaScanner::scan_eips));
  table.emplace("tencent", signed_provider<tencent::TencentScanner, 3>(
                               {{"secret_id"}, {"secret_key"}, {"region", "ap-guangzhou"}},
                               &tencent::TencentScanner::scan_cvm, &tencent::TencentScanner::scan_cbs));
  // Four values here, because project_id follows the region; the template argument has to be
  // raised together with the list.
  table.emplace("huawei", signed_provider<huawei::HuaweiScanner, 4>(
                              {{"access_key"}, {"secret_key"}, {"region", "cn-north-4"}, {"project_id"}},
                              &huawei::HuaweiScanner::scan_ecs, &huawei::HuaweiScanner::scan_evs));
  const auto json_or_token = CredentialForm::json_or_token;
  // Both lists are reused for several providers, which works because template_provider takes its
  // members by value and moves only its own copy. The token comes first since json_or_token
  // requires the first value.
  const std::vector<CredentialMember> scoped = {{"token"}, {"endpoint"}, {"project_id"}};
  const std::vector<CredentialMember> endpoint = {{"token"}, {"endpoint"}};
  table.emplace("equinix", template_provider("equinix", json_or_token, scoped));
  table.emplace("rackspace", template_provider("rackspace", json_or_token, scoped));
  table.emplace("openstack", template_provider("openstack", json_or_token, scoped));
  table.emplace("civo", template_provider("civo", json_or_token, endpoint));
  table.emplace("gcore", template_provider("gcore", json_or_token, endpoint));
  table.emplace("leaseweb", template_provider("leaseweb", json_or_token, endpoint));
  table.emplace(
      "contabo",
      template_provider("contabo", json_or_token,
                        {{"token"}, {"client_id"}, {"client_secret"}, {"username"}, {"password"}, {"endpoint"}}));
  // The username must stay first: it is the value this form requires. Plain text "ops:blue" gives
  // username "ops" and password "blue", with the endpoint left at its empty default.
  table.emplace("upcloud", template_provider("upcloud", CredentialForm::json_or_password,
                                             {{"username"}, {"password"}, {"endpoint"}}));
  // The key is copied into the map, but the row's builder refers back to the member itself, so the
  // list behind store_members() must last as long as the table.
  for (const auto& member : s3_compatible::store_members())
    table.emplace(std::string(member.key), store_provider(member));
  return table;
}

}  // namespace

// The table is built on the first call, and the language makes that initialisation happen once
// even when threads arrive together. Later calls return the same object, so the reference stays
// valid until static objects are destroyed at exit.
const MonitorProviderTable& monitor_providers() {
  static const MonitorProviderTable table = build_table();
  return table;
}

}  // namespace veydrin::monitor
