#include "app/jobs/provider_labels.h"

#include <gtest/gtest.h>

#include "app/accounts/credential_forms.h"
#include "core/text/utf8.h"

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

TEST(ProviderLabels, EveryAccountProviderHasADisplayLabel) {
  // "aws" has no credential form of its own.
  EXPECT_EQ(provider_label("aws"), "AWS");
  for (const auto& form : accounts::credential_forms()) {
    const std::string label = provider_label(form.key);
    ASSERT_FALSE(label.empty()) << form.key;
    EXPECT_NE(label, form.key);
    EXPECT_TRUE(text::is_uppercase(text::to_scalars(label)[0])) << form.key << " -> " << label;
    EXPECT_EQ(provider_label(label), label);  // a label is its own label
  }
}

}  // namespace
}  // namespace veydrin::jobs
