#include "core/providers/aws/aws_config.h"

#include "core/net/url.h"
#include "core/providers/aws/credential_chain.h"
#include "core/text/shell_words.h"

namespace veydrin::aws {
namespace {

using net::Error;
using net::ErrorKind;

std::optional<std::string> non_empty(const env::Environment& environment, std::string_view name) {
  auto v = environment.get(name);
  if (!v || v->empty()) return std::nullopt;
  return v;
}

// Endpoint prefixes of the services we call, with the service ids that name their
// AWS_ENDPOINT_URL_<ID> variables.
constexpr std::pair<const char*, const char*> kServiceIds[] = {
    {"ec2", "EC2"},        {"monitoring", "CLOUDWATCH"},
    {"rds", "RDS"},        {"elasticloadbalancing", "ELASTIC_LOAD_BALANCING_V2"},
    {"s3", "S3"},          {"logs", "CLOUDWATCH_LOGS"},
    {"eks", "EKS"},        {"sts", "STS"},
    {"portal.sso", "SSO"}, {"autoscaling", "AUTO_SCALING"},
};

bool is_true(const std::optional<std::string>& text) {
  return text && (*text == "true" || *text == "True" || *text == "TRUE");
}

}  // namespace

std::optional<std::string> profile_of_config_section(std::string_view section_name) {
  if (section_name == "default") return std::string(section_name);
  if (!section_name.starts_with("profile")) return std::nullopt;
  try {
    auto words = text::split_shell_words(section_name);
    if (words.size() == 2 && words[0] == "profile") return words[1];
  } catch (const text::ShellWordsError&) {
  }
  return std::nullopt;
}

std::string AwsConfig::endpoint(const std::string& prefix) const {
  if (auto it = endpoints.find(prefix); it != endpoints.end()) return it->second;
  if (!endpoint_url.empty()) return endpoint_url;
  if (!net::is_valid_region(region))
    throw Error(ErrorKind::construction, region.empty() ? "no AWS region is configured" : "invalid AWS region");
  std::string suffix = region.starts_with("cn-") ? ".amazonaws.com.cn" : ".amazonaws.com";
  return "https://" + prefix + "." + region + suffix;
}

AwsConfig load_aws_config(AwsSettings settings, const env::Environment& environment) {
  AwsConfig config;
  config.endpoints = std::move(settings.endpoints);
  config.http = std::move(settings.http);
  config.route = std::move(settings.route);
  config.limits = settings.limits;
  config.clock = std::move(settings.clock);

  std::string profile = settings.profile.value_or(non_empty(environment, "AWS_PROFILE").value_or("default"));
  AwsFiles files(environment);
  // Settings that only refine the configuration: a broken profile file must not block keys that
  // came from elsewhere, so they are left unset then.
  auto profile_value = [&](const std::string& key) -> std::optional<std::string> {
    try {
      if (auto values = files.profile(profile))
        if (auto it = values->find(key); it != values->end() && !it->second.empty()) return it->second;
    } catch (const Error&) {
    }
    return std::nullopt;
  };

  if (settings.region && !settings.region->empty())
    config.region = *settings.region;
  else if (auto r = non_empty(environment, "AWS_REGION"))
    config.region = *r;
  else if (auto r = non_empty(environment, "AWS_DEFAULT_REGION"))
    config.region = *r;
  else
    config.region = profile_value("region").value_or("");

  // The standard endpoint settings, so every call can be pointed at a local stand-in: one
  // service's variable, then AWS_ENDPOINT_URL, then the profile's endpoint_url.
  if (!is_true(non_empty(environment, "AWS_IGNORE_CONFIGURED_ENDPOINT_URLS")) &&
      !is_true(profile_value("ignore_configured_endpoint_urls"))) {
    for (const auto& [prefix, id] : kServiceIds)
      if (!config.endpoints.count(prefix))
        if (auto url = non_empty(environment, std::string("AWS_ENDPOINT_URL_") + id)) config.endpoints[prefix] = *url;
    config.endpoint_url =
        non_empty(environment, "AWS_ENDPOINT_URL").value_or(profile_value("endpoint_url").value_or(""));
  }

  if (settings.credentials && !settings.credentials->access_key_id.empty() &&
      !settings.credentials->secret_access_key.empty()) {
    config.credentials = *settings.credentials;
    config.credential_source = "explicit";
  } else if (auto key = non_empty(environment, "AWS_ACCESS_KEY_ID"),
             secret = non_empty(environment, "AWS_SECRET_ACCESS_KEY");
             key && secret && !settings.profile) {
    // A profile named by the caller outranks the environment's keys, as in the AWS tools; the
    // profile may still take them (credential_source = Environment).
    config.credentials = {*key, *secret, non_empty(environment, "AWS_SESSION_TOKEN").value_or("")};
    config.credential_source = "environment";
  } else if (auto found = profile_credentials(profile, files, config, environment)) {
    config.credentials = *found;
    config.credential_source = "profile:" + profile;
  } else {
    throw Error(ErrorKind::construction,
                "no AWS credentials found (explicit keys, environment or profile " + profile + ")");
  }
  return config;
}

}  // namespace veydrin::aws
