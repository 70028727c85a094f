#include "app/store/scan_rule_catalogue.h"

#include <array>
#include <cstddef>
#include <span>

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
#include "core/providers/s3_compatible/store_members.h"
#include "core/providers/scaleway/scaleway_check_table.h"
#include "core/providers/tencent/tencent_check_table.h"
#include "core/providers/tianyi/tianyi_check_table.h"
#include "core/providers/volcengine/volcengine_check_table.h"
#include "core/providers/vultr/vultr_check_table.h"

namespace veydrin::store {
namespace {

using s3_compatible::StoreMemberId;

// A store's rules, kept in its member row.
constexpr std::span<const ScanRule> store_rules(StoreMemberId id) { return s3_compatible::store_member(id).rules; }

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
    {"wasabi", store_rules(StoreMemberId::wasabi)},
    {"backblaze", store_rules(StoreMemberId::backblaze)},
    {"idrive", store_rules(StoreMemberId::idrive)},
    {"storj", store_rules(StoreMemberId::storj)},
    {"dreamhost", store_rules(StoreMemberId::dreamhost)},
    {"cloudian", store_rules(StoreMemberId::cloudian)},
    {"s3compatible", store_rules(StoreMemberId::generic_s3)},
    {"minio", store_rules(StoreMemberId::minio)},
    {"ceph", store_rules(StoreMemberId::ceph)},
    {"lyve", store_rules(StoreMemberId::lyve)},
    {"dell", store_rules(StoreMemberId::dell)},
    {"storagegrid", store_rules(StoreMemberId::storagegrid)},
    {"scality", store_rules(StoreMemberId::scality)},
    {"hcp", store_rules(StoreMemberId::hcp)},
    {"qumulo", store_rules(StoreMemberId::qumulo)},
    {"nutanix", store_rules(StoreMemberId::nutanix)},
    {"flashblade", store_rules(StoreMemberId::flashblade)},
    {"greenlake", store_rules(StoreMemberId::greenlake)},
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
