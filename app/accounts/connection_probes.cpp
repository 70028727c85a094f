#include "app/accounts/connection_probes.h"

#include <algorithm>
#include <stdexcept>

#include "core/providers/akamai/akamai_scanner.h"
#include "core/providers/alibaba/alibaba_scanner.h"
#include "core/providers/aws/query_client.h"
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

namespace veydrin::accounts {
namespace {

// The account's route, limits that end by the deadline and the test's CA, on a scanner's settings.
template <class Settings>
Settings with_context(Settings settings, const ProbeContext& context) {
  settings.route = context.route;
  settings.limits.connect = context.limit(settings.limits.connect);
  settings.limits.total = context.limit(settings.limits.total);
  settings.extra_ca_file = context.extra_ca_file;
  return settings;
}

// How a REST cloud's probe reaches its API: the test's own address where it gives one.
net::ApiOptions api_options(std::string_view provider, const ProbeContext& context) {
  net::ApiOptions options = with_context(net::ApiOptions{}, context);
  options.base_url = context.endpoints.base_url(provider, net::kApiService, "");
  return options;
}

std::string probe_digitalocean(const CredentialFields& fields, const ProbeContext& context) {
  if (!digitalocean::check_auth(fields.get("token"), api_options("digitalocean", context)))
    throw std::runtime_error("the token was not accepted");
  return "";
}

std::string probe_linode(const CredentialFields& fields, const ProbeContext& context) {
  linode::LinodeScanner(fields.get("token"), api_options("linode", context)).scan_instances();
  return "";
}

std::string probe_akamai(const CredentialFields& fields, const ProbeContext& context) {
  akamai::AkamaiScanner(fields.get("token"), api_options("akamai", context)).check_auth();
  return "";
}

std::string probe_vultr(const CredentialFields& fields, const ProbeContext& context) {
  vultr::VultrScanner(fields.get("api_key"), api_options("vultr", context)).scan_instances();
  return "";
}

std::string probe_hetzner(const CredentialFields& fields, const ProbeContext& context) {
  hetzner::HetznerScanner(fields.get("token"), api_options("hetzner", context)).check_auth();
  return "";
}

std::string probe_scaleway(const CredentialFields& fields, const ProbeContext& context) {
  scaleway::ScalewayScanner(fields.get("token"), fields.get("zones"), api_options("scaleway", context)).check_auth();
  return "";
}

std::string probe_ionos(const CredentialFields& fields, const ProbeContext& context) {
  ionos::IonosScanner(fields.get("token"), fields.get("endpoint"), api_options("ionos", context)).check_auth();
  return "";
}

std::string probe_exoscale(const CredentialFields& fields, const ProbeContext& context) {
  exoscale::ExoscaleScanner(fields.get("api_key"), fields.get("secret_key"), fields.get("endpoint"),
                            api_options("exoscale", context))
      .check_auth();
  return "";
}

// The project the account reads, which the success text shows.
std::string probe_ovh(const CredentialFields& fields, const ProbeContext& context) {
  return ovh::OvhScanner(fields.get("application_key"), fields.get("application_secret"), fields.get("consumer_key"),
                         fields.get("endpoint"), fields.get("project_id"),
                         with_context(ovh::OvhSettings::with_endpoints(context.endpoints), context))
      .check_connection();
}

// The signed-API clouds' settings: the endpoint map's test address, the account's route, limits
// that end by the deadline and the test's CA.
template <class Settings>
Settings signed_settings(Settings settings, const ProbeContext& context) {
  settings.route = context.route;
  settings.limits.connect = context.limit(settings.limits.connect);
  settings.limits.total = context.limit(settings.limits.total);
  settings.client.extra_ca_file = context.extra_ca_file;
  return settings;
}

// Baidu AI Cloud, Volcengine and Tianyi Cloud: one real listing with the account's keys and region,
// which fails when the cloud refuses them.
template <class Scanner>
Probe listing_probe(std::vector<WastedResource> (Scanner::*check)() const) {
  return [check](const CredentialFields& fields, const ProbeContext& context) {
    (Scanner(fields.get("access_key"), fields.get("secret_key"), fields.get("region"),
             signed_settings(Scanner::settings_with_endpoints(context.endpoints), context)).*
     check)();
    return std::string();
  };
}

// Alibaba Cloud, Tencent Cloud and Huawei Cloud: the EIP listing, which fails on refused keys and
// on an error body.
std::string probe_alibaba(const CredentialFields& fields, const ProbeContext& context) {
  alibaba::AlibabaScanner(fields.get("access_key_id"), fields.get("access_key_secret"), fields.get("region_id"),
                          signed_settings(alibaba::AlibabaScanner::settings_with_endpoints(context.endpoints), context))
      .scan_eips();
  return "";
}

std::string probe_tencent(const CredentialFields& fields, const ProbeContext& context) {
  tencent::TencentScanner(fields.get("secret_id"), fields.get("secret_key"), fields.get("region"),
                          signed_settings(tencent::TencentScanner::settings_with_endpoints(context.endpoints), context))
      .scan_eips();
  return "";
}

std::string probe_huawei(const CredentialFields& fields, const ProbeContext& context) {
  huawei::HuaweiScanner(fields.get("access_key"), fields.get("secret_key"), fields.get("region"),
                        fields.get("project_id"),
                        signed_settings(huawei::HuaweiScanner::settings_with_endpoints(context.endpoints), context))
      .scan_eips();
  return "";
}

// An S3-compatible store: one bucket listing with the account's keys, region and endpoint.
Probe store_probe(const s3_compatible::StoreMember& member) {
  return [&member](const CredentialFields& fields, const ProbeContext& context) {
    s3_compatible::StoreConnection connection;
    connection.http = net::HttpClient({context.extra_ca_file});
    connection.route = context.route;
    connection.limits.connect = context.limit(connection.limits.connect);
    connection.limits.total = context.limit(connection.limits.total);
    s3_compatible::StoreScanner(member, fields.get("access_key"), fields.get("secret_key"), fields.get("region"),
                                fields.get("endpoint"), std::move(connection))
        .check_auth();
    return std::string();
  };
}

// A template cloud: one cheap listing at the account's endpoint.
Probe template_probe(std::string_view key) {
  return [key](const CredentialFields& fields, const ProbeContext& context) {
    rest_template::TemplateOptions options;
    options.api = api_options(key, context);
    rest_template::TemplateScanner(rest_template::template_member(key), template_credentials(fields), options)
        .check_auth();
    return std::string();
  };
}

std::string probe_azure(const CredentialFields& fields, const ProbeContext& context) {
  azure::AzureCredentials credentials{fields.get("subscription_id"), fields.get("tenant_id"), fields.get("client_id"),
                                      fields.get("client_secret")};
  azure::AzureScanner(credentials, std::nullopt,
                      with_context(azure::AzureSettings::with_endpoints(context.endpoints), context))
      .scan_public_ips();
  return "";
}

std::string probe_gcp(const CredentialFields& fields, const ProbeContext& context) {
  gcp::GcpServiceAccountKey key{fields.get("project_id"), fields.get("private_key"), fields.get("client_email"),
                                fields.get("token_uri")};
  gcp::GcpScanner(key, with_context(gcp::GcpSettings::with_endpoints(context.endpoints), context)).scan_addresses();
  return "";
}

// IAM must accept the key; what COS then answers is the summary the success text shows.
std::string probe_ibm(const CredentialFields& fields, const ProbeContext& context) {
  return ibm::IbmScanner(fields.get("api_key"), fields.get("region"), fields.get("cos_endpoint"),
                         fields.get("cos_service_instance_id"),
                         with_context(ibm::IbmSettings::with_endpoints(context.endpoints), context))
      .check_cos_access_summary();
}

// A refused or failed signed request fails the test.
std::string probe_oracle(const CredentialFields& fields, const ProbeContext& context) {
  oracle::OracleScanner(fields.get("tenancy_id"), fields.get("user_id"), fields.get("fingerprint"),
                        fields.get("private_key"), fields.get("region"),
                        with_context(oracle::OracleSettings::with_endpoints(context.endpoints), context))
      .scan_instances();
  return "";
}

// A refused zone list fails the test.
std::string probe_cloudflare(const CredentialFields& fields, const ProbeContext& context) {
  cloudflare::CloudflareScanner(fields.get("token"), fields.get("account_id"), api_options("cloudflare", context))
      .scan_dns();
  return "";
}

}  // namespace

rest_template::TemplateCredentials template_credentials(const CredentialFields& fields) {
  return {.token = fields.get("token"),
          .username = fields.get("username"),
          .password = fields.get("password"),
          .client_id = fields.get("client_id"),
          .client_secret = fields.get("client_secret"),
          .endpoint = fields.get("endpoint"),
          .project_id = fields.get("project_id")};
}

const ProbeTable& connection_probes() {
  // One line per provider whose scanner is built: key, then the probe over its credential fields.
  // Never destroyed: a connection test abandoned at its limit may still read it while the
  // program exits.
  static const ProbeTable& table = *new ProbeTable([] {
    ProbeTable t = {
        {"azure", probe_azure},
        {"gcp", probe_gcp},
        {"ibm", probe_ibm},
        {"oracle", probe_oracle},
        {"cloudflare", probe_cloudflare},
        {"digitalocean", probe_digitalocean},
        {"linode", probe_linode},
        {"akamai", probe_akamai},
        {"vultr", probe_vultr},
        {"hetzner", probe_hetzner},
        {"scaleway", probe_scaleway},
        {"ionos", probe_ionos},
        {"exoscale", probe_exoscale},
        {"ovh", probe_ovh},
        {"baidu", listing_probe(&baidu::BaiduScanner::scan_eips)},
        {"volcengine", listing_probe(&volcengine::VolcengineScanner::scan_eips)},
        {"tianyi", listing_probe(&tianyi::TianyiScanner::scan_host)},
        {"alibaba", probe_alibaba},
        {"tencent", probe_tencent},
        {"huawei", probe_huawei},
        {"civo", template_probe("civo")},
        {"gcore", template_probe("gcore")},
        {"upcloud", template_probe("upcloud")},
        {"leaseweb", template_probe("leaseweb")},
        {"contabo", template_probe("contabo")},
        {"equinix", template_probe("equinix")},
        {"openstack", template_probe("openstack")},
        {"rackspace", template_probe("rackspace")},
    };
    // The S3-compatible stores: one row per member of their table.
    for (const auto& member : s3_compatible::store_members()) t.emplace(member.key, store_probe(member));
    return t;
  }());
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
  settings.endpoints = context.endpoints.services_of("aws");
  settings.limits.connect = context.limit(settings.limits.connect);
  settings.limits.total = context.limit(settings.limits.total);
  auto config = aws::load_aws_config(std::move(settings), *context.environment);
  aws::QueryClient(config, aws::kEc2).call("DescribeRegions");
}

}  // namespace veydrin::accounts
