#include "app/jobs/provider_labels.h"

#include <gtest/gtest.h>

namespace veydrin::jobs {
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

}  // namespace
}  // namespace veydrin::jobs
