#include "app/providers/provider_labels.h"

#include <gtest/gtest.h>

#include "app/providers/provider_key.h"
#include "app/providers/registry.h"
#include "core/text/utf8.h"

namespace veydrin::providers {
namespace {

TEST(ProviderLabels, KeysLabelsAndTheFallback) {
  struct Case {
    const char* text;
    const char* label;
  };
  const Case cases[] = {
      {"aws", "AWS"},
      {"AWS", "AWS"},
      {"S3-Compatible", "Generic S3-Compatible"},
      {"s3compatible", "Generic S3-Compatible"},
      {"Google Cloud (GCP)", "Google Cloud (GCP)"},
      {"gcp", "Google Cloud (GCP)"},
      {"Huawei Cloud", "Huawei Cloud"},
      {"vultr", "Vultr"},
      {"VULTR", "VULTR"},
      {"aws_local", "Aws Local"},
      {"_aws__local-", "Aws Local"},
      {"", ""},
      {"-_", ""},
      {"ovh", "OVHcloud"},
      {"O.V.H", "OVHcloud"},
      {"ßtraße", "SStraße"},
      {"évian", "Évian"},
  };
  for (const auto& c : cases) EXPECT_EQ(provider_label(c.text), c.label) << c.text;
  EXPECT_EQ(normalize_provider_key("Google Cloud (GCP)"), "googlecloudgcp");
  EXPECT_EQ(normalize_provider_key("Ünï-42"), "n42");
}

TEST(ProviderLabels, EveryAccountProviderHasADisplayLabel) {
  // "aws" has no credential form of its own.
  EXPECT_EQ(provider_label("aws"), "AWS");
  for (const auto& description : provider_descriptions()) {
    if (!description.credential_form) continue;
    const std::string label = provider_label(description.key);
    ASSERT_FALSE(label.empty()) << description.key;
    EXPECT_NE(label, description.key);
    EXPECT_TRUE(text::is_uppercase(text::to_scalars(label)[0])) << description.key << " -> " << label;
    EXPECT_EQ(provider_label(label), label);  // a label is its own label
  }
}

}  // namespace
}  // namespace veydrin::providers
