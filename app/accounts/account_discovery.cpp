#include "app/accounts/account_discovery.h"

#include <set>

#include "app/accounts/credential_masking.h"
#include "core/env/environment.h"
#include "core/json/value.h"
#include "core/text/utf8.h"

namespace veydrin::accounts {
namespace {

// Credentials built here are compact JSON objects with their members in key order.
std::string credentials_json(std::initializer_list<std::pair<const char*, std::string>> members) {
  json::Value object = json::Value::object();
  for (const auto& [key, value] : members) object[key] = value;
  return json::dump(object);
}

bool is_json_object(const std::string& text) {
  try {
    return json::parse(text).is_object();
  } catch (const json::Error&) {
    return false;
  }
}

}  // namespace

std::vector<CloudImportCandidate> discover_importable_cloud_accounts(const AwsProfileFiles& aws_files,
                                                                     const env::Environment& environment,
                                                                     const std::filesystem::path& config_dir) {
  std::vector<CloudImportCandidate> result;
  std::set<std::string> taken;
  std::set<std::string> aws_names;
  auto env = [&](std::initializer_list<std::string_view> names) { return read_env_trimmed(environment, names); };
  auto push = [&](std::string_view provider, std::string_view name, std::string credentials,
                  std::optional<std::string> region, std::string source, std::string_view kind) {
    push_import_candidate(result, taken, provider, name, std::move(credentials), std::move(region), std::move(source),
                          kind);
  };

  // 1. Profiles of the credentials file.
  try {
    for (const auto& p : aws_files.list_profiles()) {
      aws_names.insert(text::to_lower_unicode(p.name));
      std::string key(text::trim(p.key)), secret(text::trim(p.secret)), region(text::trim(p.region));
      if (region.empty()) region = "us-east-1";
      std::string auth = text::to_lower_unicode(text::trim(p.auth_type));
      if (auth.empty()) auth = "access_key";
      std::string credentials, source;
      if (!key.empty() && !secret.empty()) {
        credentials =
            credentials_json({{"auth_type", "access_key"}, {"key", key}, {"region", region}, {"secret", secret}});
        source = auth == "sso" ? "file:~/.aws/config (sso)" : "file:~/.aws/credentials";
      } else if (auth == "sso") {
        credentials = credentials_json({{"auth_type", "sso"}, {"profile", p.name}, {"region", region}});
        source = "file:~/.aws/config (sso)";
      } else {
        continue;
      }
      push("aws", p.name, std::move(credentials), region, std::move(source), "aws_local");
    }
  } catch (const std::exception&) {
    // An unreadable credentials file contributes nothing; the other sources still count.
  }

  // 2. Single-sign-on profiles of the config file.
  try {
    for (const auto& c : aws_files.list_sso_profile_candidates()) {
      if (aws_names.count(text::to_lower_unicode(c.name))) continue;
      std::string region(text::trim(c.region));
      if (region.empty()) region = "us-east-1";
      push("aws", c.name, credentials_json({{"auth_type", "sso"}, {"profile", c.name}, {"region", region}}), region,
           "file:~/.aws/config (sso)", "aws_local");
    }
  } catch (const std::exception&) {
  }

  // 3. AWS keys in the environment.
  auto aws_key = env({"AWS_ACCESS_KEY_ID"});
  auto aws_secret = env({"AWS_SECRET_ACCESS_KEY"});
  if (aws_key && aws_secret) {
    std::string region = env({"AWS_REGION", "AWS_DEFAULT_REGION"}).value_or("us-east-1");
    std::string name = env({"AWS_PROFILE", "VDN_AWS_PROFILE"}).value_or("aws-env");
    push(
        "aws", name,
        credentials_json({{"auth_type", "access_key"}, {"key", *aws_key}, {"region", region}, {"secret", *aws_secret}}),
        region, "env:AWS_ACCESS_KEY_ID", "aws_local");
  }

  // 4. Azure.
  auto subscription = env({"AZURE_SUBSCRIPTION_ID"});
  auto tenant = env({"AZURE_TENANT_ID"});
  auto client = env({"AZURE_CLIENT_ID"});
  auto client_secret = env({"AZURE_CLIENT_SECRET"});
  if (subscription && tenant && client && client_secret) {
    push("azure", env({"VDN_AZURE_PROFILE"}).value_or("azure-env"),
         credentials_json({{"client_id", *client},
                           {"client_secret", *client_secret},
                           {"subscription_id", *subscription},
                           {"tenant_id", *tenant}}),
         std::nullopt, "env:AZURE_*", "cloud_profile");
  }

  // 5. Google Cloud: every service-account or application-default text that exists.
  std::vector<std::pair<std::string, std::string>> gcp_texts;  // text, source
  if (auto path = env({"GOOGLE_APPLICATION_CREDENTIALS"})) {
    if (auto text = read_file_if_exists(*path))
      gcp_texts.emplace_back(*text, "env:GOOGLE_APPLICATION_CREDENTIALS (" + *path + ")");
  }
  if (auto text = env({"GOOGLE_SERVICE_ACCOUNT_JSON", "GCP_SERVICE_ACCOUNT_JSON"}))
    gcp_texts.emplace_back(*text, "env:GCP_SERVICE_ACCOUNT_JSON");
  auto adc = config_dir / "gcloud" / "application_default_credentials.json";
  if (auto text = read_file_if_exists(adc)) gcp_texts.emplace_back(*text, "file:" + adc.string());
  std::string gcp_name = env({"VDN_GCP_PROFILE"}).value_or("gcp-adc");
  for (auto& [text, source] : gcp_texts)
    if (is_json_object(text)) push("gcp", gcp_name, text, std::nullopt, source, "cloud_profile");

  // 6. Alibaba Cloud.
  auto ali_id = env({"ALIBABA_CLOUD_ACCESS_KEY_ID", "ALICLOUD_ACCESS_KEY_ID"});
  auto ali_secret = env({"ALIBABA_CLOUD_ACCESS_KEY_SECRET", "ALICLOUD_ACCESS_KEY_SECRET"});
  if (ali_id && ali_secret) {
    std::string region = env({"ALIBABA_CLOUD_REGION_ID", "ALICLOUD_REGION_ID"}).value_or("cn-hangzhou");
    push("alibaba", env({"VDN_ALIBABA_PROFILE"}).value_or("alibaba-env"),
         credentials_json({{"access_key_id", *ali_id}, {"access_key_secret", *ali_secret}, {"region_id", region}}),
         region, "env:ALIBABA_CLOUD_*", "cloud_profile");
  }

  // 7. Tencent Cloud.
  auto tc_id = env({"TENCENTCLOUD_SECRET_ID", "TENCENT_SECRET_ID"});
  auto tc_key = env({"TENCENTCLOUD_SECRET_KEY", "TENCENT_SECRET_KEY"});
  if (tc_id && tc_key) {
    std::string region = env({"TENCENTCLOUD_REGION"}).value_or("ap-guangzhou");
    push("tencent", env({"VDN_TENCENT_PROFILE"}).value_or("tencent-env"),
         credentials_json({{"region", region}, {"secret_id", *tc_id}, {"secret_key", *tc_key}}), region,
         "env:TENCENTCLOUD_*", "cloud_profile");
  }

  // 8. Huawei Cloud.
  auto hw_key = env({"HUAWEICLOUD_ACCESS_KEY", "HWCLOUD_ACCESS_KEY"});
  auto hw_secret = env({"HUAWEICLOUD_SECRET_KEY", "HWCLOUD_SECRET_KEY"});
  if (hw_key && hw_secret) {
    std::string region = env({"HUAWEICLOUD_REGION", "HWCLOUD_REGION"}).value_or("cn-north-4");
    std::string project = env({"HUAWEICLOUD_PROJECT_ID", "HWCLOUD_PROJECT_ID"}).value_or("");
    push("huawei", env({"VDN_HUAWEI_PROFILE"}).value_or("huawei-env"),
         credentials_json(
             {{"access_key", *hw_key}, {"project_id", project}, {"region", region}, {"secret_key", *hw_secret}}),
         region, "env:HUAWEICLOUD_*", "cloud_profile");
  }

  // 9. DigitalOcean: the bare token.
  if (auto token = env({"DIGITALOCEAN_TOKEN"}))
    push("digitalocean", env({"VDN_DIGITALOCEAN_PROFILE"}).value_or("do-env"), *token, std::nullopt,
         "env:DIGITALOCEAN_TOKEN", "cloud_profile");

  // 10. Cloudflare.
  auto cf_token = env({"CLOUDFLARE_API_TOKEN"});
  auto cf_account = env({"CLOUDFLARE_ACCOUNT_ID"});
  if (cf_token && cf_account)
    push("cloudflare", env({"VDN_CLOUDFLARE_PROFILE"}).value_or("cloudflare-env"),
         credentials_json({{"account_id", *cf_account}, {"token", *cf_token}}), std::nullopt, "env:CLOUDFLARE_*",
         "cloud_profile");

  return result;
}

std::vector<CloudImportCandidate> mask_import_candidates(std::vector<CloudImportCandidate> candidates) {
  for (auto& c : candidates) c.credentials = mask_credentials_listing(c.credentials);
  return candidates;
}

std::string resolve_discovered_credentials(const std::vector<CloudImportCandidate>& discovered,
                                           std::string_view provider, const std::string& credentials) {
  for (const auto& c : discovered) {
    if (c.provider != provider || c.credentials == credentials) continue;
    if (mask_credentials_listing(c.credentials) == credentials) return c.credentials;
  }
  return credentials;
}

std::string resolve_discovered_aws_secret(const std::vector<CloudImportCandidate>& discovered, const std::string& key,
                                          const std::string& secret) {
  for (const auto& c : discovered) {
    if (c.provider != "aws") continue;
    try {
      auto value = json::parse(c.credentials);
      auto k = value.find("key"), s = value.find("secret");
      if (k == value.end() || s == value.end() || !k->is_string() || !s->is_string()) continue;
      if (*k == key && is_unchanged_mask(secret, s->get<std::string>())) return s->get<std::string>();
    } catch (const json::Error&) {
    }
  }
  return secret;
}

}  // namespace veydrin::accounts
