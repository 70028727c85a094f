#include "app/store/scan_rule_catalogue.h"

#include <array>
#include <cstddef>

#include "core/providers/akamai/akamai_check_table.h"
#include "core/providers/alibaba/alibaba_check_table.h"
#include "core/providers/aws/aws_check_table.h"
#include "core/providers/azure/azure_check_table.h"
#include "core/providers/baidu/baidu_check_table.h"
#include "core/providers/cloudflare/cloudflare_check_table.h"
#include "core/providers/digitalocean/digitalocean_check_table.h"
#include "core/providers/exoscale/exoscale_check_table.h"
#include "core/providers/gcp/gcp_check_table.h"
#include "core/providers/hetzner/hetzner_check_table.h"
#include "core/providers/huawei/huawei_check_table.h"
#include "core/providers/ibm/ibm_check_table.h"
#include "core/providers/ionos/ionos_check_table.h"
#include "core/providers/linode/linode_check_table.h"
#include "core/providers/oracle/oracle_check_table.h"
#include "core/providers/ovh/ovh_check_table.h"
#include "core/providers/rest_template/template_check_tables.h"
#include "core/providers/s3_compatible/store_rules.h"
#include "core/providers/scaleway/scaleway_check_table.h"
#include "core/providers/tencent/tencent_check_table.h"
#include "core/providers/tianyi/tianyi_check_table.h"
#include "core/providers/volcengine/volcengine_check_table.h"
#include "core/providers/vultr/vultr_check_table.h"

namespace veydrin::store {
namespace {

// Every provider's rules, kept beside its scanner, in the order they are seeded: files made
// before a provider's rules moved keep their rows in the same places.
constexpr ProviderRules kProviders[] = {
    {"aws", aws::kRules},
    {"azure", azure::kRules},
    {"gcp", gcp::kRules},
    {"alibaba", alibaba::kRules},
    {"tencent", tencent::kRules},
    {"baidu", baidu::kRules},
    {"huawei", huawei::kRules},
    {"volcengine", volcengine::kRules},
    {"digitalocean", digitalocean::kRules},
    {"linode", linode::kRules},
    {"akamai", akamai::kRules},
    {"vultr", vultr::kRules},
    {"oracle", oracle::kRules},
    {"ibm", ibm::kRules},
    {"cloudflare", cloudflare::kRules},
    {"tianyi", tianyi::kRules},
    {"ovh", ovh::kRules},
    {"hetzner", hetzner::kRules},
    {"scaleway", scaleway::kRules},
    {"exoscale", exoscale::kRules},
    {"leaseweb", rest_template::kLeasewebRules},
    {"upcloud", rest_template::kUpcloudRules},
    {"gcore", rest_template::kGcoreRules},
    {"contabo", rest_template::kContaboRules},
    {"civo", rest_template::kCivoRules},
    {"equinix", rest_template::kEquinixRules},
    {"rackspace", rest_template::kRackspaceRules},
    {"openstack", rest_template::kOpenstackRules},
    {"wasabi", s3_compatible::kWasabiRules},
    {"backblaze", s3_compatible::kBackblazeRules},
    {"idrive", s3_compatible::kIdriveRules},
    {"storj", s3_compatible::kStorjRules},
    {"dreamhost", s3_compatible::kDreamhostRules},
    {"cloudian", s3_compatible::kCloudianRules},
    {"s3compatible", s3_compatible::kS3compatibleRules},
    {"minio", s3_compatible::kMinioRules},
    {"ceph", s3_compatible::kCephRules},
    {"lyve", s3_compatible::kLyveRules},
    {"dell", s3_compatible::kDellRules},
    {"storagegrid", s3_compatible::kStoragegridRules},
    {"scality", s3_compatible::kScalityRules},
    {"hcp", s3_compatible::kHcpRules},
    {"qumulo", s3_compatible::kQumuloRules},
    {"nutanix", s3_compatible::kNutanixRules},
    {"flashblade", s3_compatible::kFlashbladeRules},
    {"greenlake", s3_compatible::kGreenlakeRules},
    {"ionos", ionos::kRules},
};

// The catalogue's size follows from the providers' rules; the tests hold the figure it must be.
constexpr std::size_t kRuleCount = [] {
  std::size_t count = 0;
  for (const ProviderRules& provider : kProviders) count += provider.rules.size();
  return count;
}();

}  // namespace

std::span<const RuleTemplate> scan_rule_catalogue() {
  static constexpr std::array<RuleTemplate, kRuleCount> catalogue = [] {
    std::array<RuleTemplate, kRuleCount> rows{};
    std::size_t i = 0;
    for (const ProviderRules& provider : kProviders)
      for (const ScanRule& rule : provider.rules)
        rows[i++] = {rule.id, provider.provider, rule.title, rule.description, rule.default_params};
    return rows;
  }();
  return catalogue;
}

}  // namespace veydrin::store
