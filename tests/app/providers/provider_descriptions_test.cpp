// The descriptions as one whole: the label table byte for byte, the provider keys, and that
// every provider has the label, the forms and the parts its mechanisms read.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/providers/provider_labels.h"
#include "app/providers/registry.h"
#include "tests/support/product_figures.h"

namespace veydrin::providers {
namespace {

namespace figures = veydrin::testing::figures;

struct LabelRow {
  const char* key;
  const char* label;
};

// The label table, in its own order; "googlecloudgcp" is the normalised GCP label.
constexpr LabelRow kLabelTable[] = {
    {"akamai", "Akamai Connected Cloud"},
    {"alibaba", "Alibaba Cloud"},
    {"aws", "AWS"},
    {"azure", "Azure"},
    {"backblaze", "Backblaze B2"},
    {"baidu", "Baidu AI Cloud"},
    {"ceph", "Ceph RGW (S3-Compatible)"},
    {"civo", "Civo"},
    {"cloudflare", "Cloudflare"},
    {"cloudian", "Cloudian HyperStore (S3)"},
    {"contabo", "Contabo"},
    {"dell", "Dell EMC ECS (S3)"},
    {"digitalocean", "DigitalOcean"},
    {"dreamhost", "DreamHost DreamObjects"},
    {"equinix", "Equinix Metal"},
    {"exoscale", "Exoscale"},
    {"flashblade", "Pure Storage FlashBlade (S3)"},
    {"gcore", "Gcore"},
    {"gcp", "Google Cloud (GCP)"},
    {"googlecloudgcp", "Google Cloud (GCP)"},
    {"greenlake", "HPE GreenLake (S3)"},
    {"hcp", "Hitachi HCP (S3)"},
    {"hetzner", "Hetzner"},
    {"huawei", "Huawei Cloud"},
    {"ibm", "IBM Cloud"},
    {"idrive", "IDrive e2"},
    {"ionos", "IONOS Cloud"},
    {"leaseweb", "Leaseweb"},
    {"linode", "Linode"},
    {"lyve", "Seagate Lyve Cloud"},
    {"minio", "MinIO (S3-Compatible)"},
    {"nutanix", "Nutanix Objects (S3)"},
    {"openstack", "OpenStack"},
    {"oracle", "Oracle Cloud"},
    {"ovh", "OVHcloud"},
    {"qumulo", "Qumulo (S3)"},
    {"rackspace", "Rackspace"},
    {"s3compatible", "Generic S3-Compatible"},
    {"scaleway", "Scaleway"},
    {"scality", "Scality (S3)"},
    {"storagegrid", "NetApp StorageGRID (S3)"},
    {"storj", "Storj DCS"},
    {"tencent", "Tencent Cloud"},
    {"tianyi", "Tianyi Cloud"},
    {"upcloud", "UpCloud"},
    {"volcengine", "Volcengine"},
    {"wasabi", "Wasabi"},
};

// The provider keys of saved accounts: the table's but its alias, and "vultr", which has no row.
std::set<std::string> provider_keys() {
  std::set<std::string> keys{"vultr"};
  for (const auto& row : kLabelTable)
    if (std::string_view(row.key) != "googlecloudgcp") keys.insert(row.key);
  return keys;
}

TEST(ProviderDescriptions, LabelsAreTheLabelTable) {
  ASSERT_EQ(std::size(kLabelTable), figures::kLabelRows);
  for (const auto& row : kLabelTable) {
    EXPECT_EQ(provider_label(row.key), row.label) << row.key;
    if (const auto* description = find_description(row.key)) {
      EXPECT_EQ(description->label, row.label) << row.key;
    }
  }
  // No row: the label is made from the key, and the description names none.
  EXPECT_EQ(find_description("vultr")->label, "");
  EXPECT_EQ(provider_label("vultr"), "Vultr");
  EXPECT_EQ(find_description("system")->label, "");
  EXPECT_EQ(provider_label("system"), "System");
}

TEST(ProviderDescriptions, EveryKeyHasItsLabelAndForms) {
  const std::set<std::string> keys = provider_keys();
  ASSERT_EQ(keys.size(), figures::kProviderKeys);
  std::set<std::string> described;
  std::size_t forms = 0, monitor_forms = 0;
  for (const auto& d : provider_descriptions()) {
    if (d.key == "system") continue;  // the program's own findings: no accounts
    const std::string key(d.key);
    SCOPED_TRACE(key);
    described.insert(key);
    EXPECT_FALSE(provider_label(d.key).empty());
    // AWS profiles have rules, a scan phase and a monitor phase of their own.
    const bool own_rules = d.key == "aws";
    EXPECT_EQ(d.credential_form.has_value(), !own_rules);
    EXPECT_EQ(d.monitor_form.has_value(), !own_rules);
    EXPECT_EQ(static_cast<bool>(d.scan), !own_rules);
    EXPECT_EQ(static_cast<bool>(d.probe), !own_rules);
    EXPECT_EQ(static_cast<bool>(d.monitor), !own_rules);
    forms += d.credential_form.has_value();
    monitor_forms += d.monitor_form.has_value();
    if (d.credential_form) {
      EXPECT_FALSE(d.credential_form->fields.empty());
      EXPECT_FALSE(d.credential_form->success_text.empty());
      EXPECT_FALSE(d.credential_form->failure_text.empty());
    }
  }
  EXPECT_EQ(described, keys);
  EXPECT_EQ(forms, figures::kProvidersWithForms);
  EXPECT_EQ(monitor_forms, figures::kProvidersWithForms);
  EXPECT_EQ(monitor_providers().size(), figures::kProvidersWithForms);
}

// A monitor form reads as many values as the scanner's constructor takes: a builder given the
// values of its form makes its scanner, and refuses one value fewer (the key file is a text the
// constructor must parse).
TEST(ProviderDescriptions, MonitorFormsGiveTheirScannersEveryValue) {
  for (const auto& [key, provider] : monitor_providers()) {
    if (provider.form == monitor::CredentialForm::key_file) continue;
    SCOPED_TRACE(key);
    const std::vector<std::string> values(provider.members.size(), "x");
    EXPECT_NO_THROW(provider.build(values, monitor::LiveCheckContext{}));
    EXPECT_ANY_THROW(provider.build(std::vector<std::string>(provider.members.size() - 1, "x"), {}));
  }
}

}  // namespace
}  // namespace veydrin::providers
