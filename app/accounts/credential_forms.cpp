#include "app/accounts/credential_forms.h"

#include <algorithm>
#include <stdexcept>
#include <tuple>

#include "core/json/value.h"
#include "core/text/utf8.h"

namespace veydrin::accounts {
namespace {

using R = CredentialReading;
using F = TokenFallback;

// The REST clouds whose messages follow "{Name} Connection Successful!" / "{Name} Auth Failed: {}".
ProviderCredentialForm rest(std::string_view key, R reading, std::vector<CredentialField> fields, F fallback,
                            std::string_view success, std::string_view failure, std::string_view invalid = {}) {
  return {key, reading, std::move(fields), fallback, success, failure, invalid};
}

// The S3-compatible stores: the same four members, a default region, and their own names.
ProviderCredentialForm s3(std::string_view key, std::string_view default_region, std::string_view success,
                          std::string_view failure, std::string_view invalid) {
  return {
      key,     R::json_object, {{"access_key", ""}, {"secret_key", ""}, {"region", default_region}, {"endpoint", ""}},
      F::none, success,        failure,
      invalid};
}

std::vector<ProviderCredentialForm> build_forms() {
  std::vector<ProviderCredentialForm> f;
  // Large clouds with signed or token APIs.
  f.push_back({"azure",
               R::typed_record,
               {{"subscription_id", ""}, {"tenant_id", ""}, {"client_id", ""}, {"client_secret", ""}},
               F::none,
               "Azure Connection Successful!",
               "Azure Auth Failed: {}",
               "Invalid Azure Credentials Format"});
  f.push_back({"gcp",
               R::typed_record,
               {{"project_id", ""}, {"private_key", ""}, {"client_email", ""}, {"token_uri", ""}},
               F::none,
               "GCP Connection Successful!",
               "GCP Auth Failed: {}",
               "Invalid GCP JSON Key"});
  f.push_back({"ibm",
               R::json_object,
               {{"api_key", ""}, {"region", "us-south"}, {"cos_endpoint", ""}, {"cos_service_instance_id", ""}},
               F::none,
               "IBM Cloud Connection Successful! {}",
               "IBM Cloud Auth Failed: {}",
               "Invalid IBM Cloud Credentials"});
  f.push_back(
      {"oracle",
       R::json_object,
       {{"tenancy_id", ""}, {"user_id", ""}, {"fingerprint", ""}, {"private_key", ""}, {"region", "us-ashburn-1"}},
       F::none,
       "Oracle Cloud Connection Successful!",
       "Oracle Cloud Auth Failed: {}",
       "Invalid Oracle Credentials"});
  f.push_back({"cloudflare",
               R::json_object,
               {{"token", ""}, {"account_id", ""}},
               F::none,
               "Cloudflare Connection Successful!",
               "Cloudflare Auth Failed: {}",
               "Invalid Cloudflare Credentials"});
  f.push_back({"alibaba",
               R::json_object,
               {{"access_key_id", ""}, {"access_key_secret", ""}, {"region_id", "cn-hangzhou"}},
               F::none,
               "Alibaba Cloud Connection Successful!",
               "Alibaba Auth Failed: {}",
               "Invalid Alibaba Credentials"});
  f.push_back({"tencent",
               R::json_object,
               {{"secret_id", ""}, {"secret_key", ""}, {"region", "ap-guangzhou"}},
               F::none,
               "Tencent Cloud Connection Successful!",
               "Tencent Cloud Auth Failed: {}",
               "Invalid Tencent Credentials"});
  f.push_back({"huawei",
               R::json_object,
               {{"access_key", ""}, {"secret_key", ""}, {"region", "cn-north-4"}, {"project_id", ""}},
               F::none,
               "Huawei Cloud Connection Successful!",
               "Huawei Cloud Auth Failed: {}",
               "Invalid Huawei Credentials"});
  f.push_back({"baidu",
               R::json_object,
               {{"access_key", ""}, {"secret_key", ""}, {"region", "bj"}},
               F::none,
               "Baidu AI Cloud Connection Successful!",
               "Baidu AI Cloud Auth Failed: {}",
               "Invalid Baidu Credentials"});
  f.push_back({"volcengine",
               R::json_object,
               {{"access_key", ""}, {"secret_key", ""}, {"region", "cn-beijing"}},
               F::none,
               "Volcengine Connection Successful!",
               "Volcengine Auth Failed: {}",
               "Invalid Volcengine Credentials"});
  f.push_back({"tianyi",
               R::json_object,
               {{"access_key", ""}, {"secret_key", ""}, {"region", "cn-east-1"}},
               F::none,
               "Tianyi Cloud Connection Successful!",
               "Tianyi Cloud Auth Failed: {}",
               "Invalid Tianyi Credentials"});

  // REST clouds.
  f.push_back(rest("digitalocean", R::json_or_token, {{"token", ""}}, F::whole_text,
                   "DigitalOcean Connection Successful!", "DigitalOcean Auth Failed"));
  f.push_back(rest("linode", R::json_or_token, {{"token", ""}}, F::trimmed_text, "Linode Connection Successful!",
                   "Linode Auth Failed: {}"));
  f.push_back(rest("akamai", R::json_or_token, {{"token", ""}}, F::trimmed_text, "Akamai Connection Successful!",
                   "Akamai Auth Failed: {}"));
  f.push_back(rest("vultr", R::json_or_token, {{"api_key", ""}}, F::trimmed_text, "Vultr Connection Successful!",
                   "Vultr Auth Failed: {}"));
  f.push_back(rest("hetzner", R::bare_token, {{"token", ""}}, F::none, "Hetzner Connection Successful!",
                   "Hetzner Auth Failed: {}"));
  for (auto [key, success, failure] : {std::tuple{"civo", "Civo Connection Successful!", "Civo Auth Failed: {}"},
                                       {"ionos", "IONOS Connection Successful!", "IONOS Auth Failed: {}"},
                                       {"leaseweb", "Leaseweb Connection Successful!", "Leaseweb Auth Failed: {}"}})
    f.push_back(rest(key, R::json_or_token, {{"token", ""}, {"endpoint", ""}}, F::whole_text, success, failure));
  // Gcore lists per project and region; accounts stored before these members read them as "".
  f.push_back(rest("gcore", R::json_or_token, {{"token", ""}, {"endpoint", ""}, {"project_id", ""}, {"region_id", ""}},
                   F::whole_text, "Gcore Connection Successful!", "Gcore Auth Failed: {}"));
  f.push_back(rest("scaleway", R::json_or_token, {{"token", ""}, {"zones", ""}}, F::whole_text,
                   "Scaleway Connection Successful!", "Scaleway Auth Failed: {}"));
  for (auto [key, success, failure] :
       {std::tuple{"equinix", "Equinix Metal Connection Successful!", "Equinix Metal Auth Failed: {}"},
        {"rackspace", "Rackspace Connection Successful!", "Rackspace Auth Failed: {}"},
        {"openstack", "OpenStack Connection Successful!", "OpenStack Auth Failed: {}"}})
    f.push_back(rest(key, R::json_or_token, {{"token", ""}, {"endpoint", ""}, {"project_id", ""}}, F::whole_text,
                     success, failure));
  f.push_back(rest("upcloud", R::json_or_token, {{"username", ""}, {"password", ""}, {"endpoint", ""}},
                   F::user_colon_password, "UpCloud Connection Successful!", "UpCloud Auth Failed: {}"));
  f.push_back(rest(
      "contabo", R::json_or_token,
      {{"token", ""}, {"client_id", ""}, {"client_secret", ""}, {"username", ""}, {"password", ""}, {"endpoint", ""}},
      F::whole_text, "Contabo Connection Successful!", "Contabo Auth Failed: {}"));
  f.push_back(rest("exoscale", R::json_object, {{"api_key", ""}, {"secret_key", ""}, {"endpoint", ""}}, F::none,
                   "Exoscale Connection Successful!", "Exoscale Auth Failed: {}", "Invalid Exoscale Credentials"));
  f.push_back(rest("ovh", R::json_object,
                   {{"application_key", ""},
                    {"application_secret", ""},
                    {"consumer_key", "", true},
                    {"endpoint", "eu"},
                    {"project_id", ""}},
                   F::none, "OVHcloud Connection Successful! (project: {})", "OVHcloud Auth Failed: {}",
                   "Invalid OVHcloud Credentials"));
  // S3-compatible stores.
  f.push_back(s3("s3compatible", "us-east-1", "Generic S3-Compatible Connection Successful!",
                 "Generic S3-Compatible Auth Failed: {}", "Invalid Generic S3-Compatible Credentials"));
  f.push_back(
      s3("minio", "us-east-1", "MinIO Connection Successful!", "MinIO Auth Failed: {}", "Invalid MinIO Credentials"));
  f.push_back(s3("ceph", "us-east-1", "Ceph RGW Connection Successful!", "Ceph RGW Auth Failed: {}",
                 "Invalid Ceph RGW Credentials"));
  f.push_back(s3("wasabi", "us-east-1", "Wasabi Connection Successful!", "Wasabi Auth Failed: {}",
                 "Invalid Wasabi Credentials"));
  f.push_back(s3("backblaze", "us-west-004", "Backblaze B2 Connection Successful!", "Backblaze B2 Auth Failed: {}",
                 "Invalid Backblaze Credentials"));
  f.push_back(s3("storj", "us-east-1", "Storj DCS Connection Successful!", "Storj DCS Auth Failed: {}",
                 "Invalid Storj DCS Credentials"));
  f.push_back(s3("idrive", "us-east-1", "IDrive e2 Connection Successful!", "IDrive e2 Auth Failed: {}",
                 "Invalid IDrive e2 Credentials"));
  f.push_back(s3("lyve", "us-west-1", "Lyve Cloud Connection Successful!", "Lyve Cloud Auth Failed: {}",
                 "Invalid Lyve Cloud Credentials"));
  f.push_back(s3("cloudian", "us-east-1", "Cloudian Connection Successful!", "Cloudian Auth Failed: {}",
                 "Invalid Cloudian Credentials"));
  f.push_back(s3("dreamhost", "us-east-1", "DreamHost Connection Successful!", "DreamHost Auth Failed: {}",
                 "Invalid DreamHost Credentials"));
  f.push_back(s3("dell", "us-east-1", "Dell ECS Connection Successful!", "Dell ECS Auth Failed: {}",
                 "Invalid Dell ECS Credentials"));
  f.push_back(s3("flashblade", "us-east-1", "Pure Storage FlashBlade Connection Successful!",
                 "Pure Storage FlashBlade Auth Failed: {}", "Invalid FlashBlade Credentials"));
  f.push_back(s3("storagegrid", "us-east-1", "StorageGRID Connection Successful!", "StorageGRID Auth Failed: {}",
                 "Invalid StorageGRID Credentials"));
  f.push_back(s3("scality", "us-east-1", "Scality Connection Successful!", "Scality Auth Failed: {}",
                 "Invalid Scality Credentials"));
  f.push_back(s3("qumulo", "us-east-1", "Qumulo Connection Successful!", "Qumulo Auth Failed: {}",
                 "Invalid Qumulo Credentials"));
  f.push_back(s3("hcp", "us-east-1", "Hitachi HCP Connection Successful!", "Hitachi HCP Auth Failed: {}",
                 "Invalid Hitachi HCP Credentials"));
  f.push_back(s3("greenlake", "us-east-1", "HPE GreenLake Connection Successful!", "HPE GreenLake Auth Failed: {}",
                 "Invalid HPE GreenLake Credentials"));
  f.push_back(s3("nutanix", "us-east-1", "Nutanix Objects Connection Successful!", "Nutanix Objects Auth Failed: {}",
                 "Invalid Nutanix Objects Credentials"));
  return f;
}

// A member counts when it is a JSON text; anything else takes the field's default.
void read_members(const ProviderCredentialForm& form, const json::Value& value, CredentialFields& out) {
  for (const auto& field : form.fields) {
    const json::Value* member = nullptr;
    if (value.is_object()) {
      auto it = value.find(std::string(field.name));
      if (it != value.end() && it->is_string()) member = &*it;
    }
    out.set(field.name, member ? member->get<std::string>() : std::string(field.default_value));
  }
}

// A record whose members are all required texts, as an object or as an array in field order.
bool read_typed_record(const ProviderCredentialForm& form, const json::Value& value, CredentialFields& out) {
  for (std::size_t i = 0; i < form.fields.size(); ++i) {
    const json::Value* member = nullptr;
    if (value.is_object()) {
      auto it = value.find(std::string(form.fields[i].name));
      if (it != value.end()) member = &*it;
    } else if (value.is_array()) {
      if (value.size() != form.fields.size()) return false;
      member = &value[i];
    }
    if (!member || !member->is_string()) return false;
    out.set(form.fields[i].name, member->get<std::string>());
  }
  return true;
}

void read_fallback(const ProviderCredentialForm& form, std::string_view text, CredentialFields& out) {
  for (const auto& field : form.fields) out.set(field.name, "");
  switch (form.fallback) {
    case TokenFallback::trimmed_text:
      out.set(form.fields[0].name, std::string(text::trim(text)));
      break;
    case TokenFallback::whole_text:
      out.set(form.fields[0].name, std::string(text));
      break;
    case TokenFallback::user_colon_password: {
      auto colon = text.find(':');
      out.set(form.fields[0].name, std::string(text.substr(0, colon)));
      out.set(form.fields[1].name, colon == std::string_view::npos ? "" : std::string(text.substr(colon + 1)));
      break;
    }
    case TokenFallback::none:
      break;
  }
}

}  // namespace

const std::vector<ProviderCredentialForm>& credential_forms() {
  // Never destroyed: a connection test abandoned at its limit may still read it while the
  // program exits.
  static const auto& forms = *new std::vector<ProviderCredentialForm>(build_forms());
  return forms;
}

const ProviderCredentialForm* find_credential_form(std::string_view key) {
  const auto& forms = credential_forms();
  auto it = std::find_if(forms.begin(), forms.end(), [&](const auto& f) { return f.key == key; });
  return it == forms.end() ? nullptr : &*it;
}

bool is_marked_secret_field(std::string_view name) {
  static const std::vector<std::string_view> marked = [] {
    std::vector<std::string_view> names;
    for (const auto& form : credential_forms())
      for (const auto& field : form.fields)
        if (field.secret) names.push_back(field.name);
    return names;
  }();
  return std::find(marked.begin(), marked.end(), name) != marked.end();
}

void CredentialFields::set(std::string_view name, std::string value) {
  for (auto& [n, v] : values_) {
    if (n == name) {
      v = std::move(value);
      return;
    }
  }
  values_.emplace_back(std::string(name), std::move(value));
}

const std::string& CredentialFields::get(std::string_view name) const {
  static const std::string empty;
  for (const auto& [n, v] : values_)
    if (n == name) return v;
  return empty;
}

CredentialFields read_credentials(const ProviderCredentialForm& form, std::string_view text) {
  CredentialFields out;
  if (form.reading == CredentialReading::bare_token) {
    out.set(form.fields[0].name, std::string(text));
    return out;
  }
  std::optional<json::Value> value;
  try {
    value = json::parse(text);
  } catch (const json::Error&) {
  }
  switch (form.reading) {
    case CredentialReading::typed_record:
      if (!value || !read_typed_record(form, *value, out)) throw std::runtime_error(std::string(form.invalid_text));
      return out;
    case CredentialReading::json_object:
      if (!value) throw std::runtime_error(std::string(form.invalid_text));
      read_members(form, *value, out);
      return out;
    case CredentialReading::json_or_token:
      if (value) {
        read_members(form, *value, out);
      } else {
        read_fallback(form, text, out);
      }
      return out;
    case CredentialReading::bare_token:
      break;
  }
  return out;
}

std::string fill_placeholder(std::string_view text, std::string_view value) {
  auto at = text.find("{}");
  if (at == std::string_view::npos) return std::string(text);
  return std::string(text.substr(0, at)) + std::string(value) + std::string(text.substr(at + 2));
}

}  // namespace veydrin::accounts
