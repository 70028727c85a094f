#include "core/providers/aws/aws_config.h"

#include <fstream>
#include <sstream>

#include "core/net/url.h"
#include "core/text/ini.h"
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

// A missing file is no error (the profile is just not there); an unreadable one is.
std::optional<text::IniDocument> read_ini(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  try {
    return text::parse_ini(text.str());
  } catch (const text::IniError& e) {
    throw Error(ErrorKind::construction, "the AWS profile file " + path + " cannot be read: " + e.what());
  }
}

struct ProfileValues {
  std::map<std::string, std::string> values;
  bool found = false;
};

ProfileValues read_profile(const env::Environment& environment, const std::string& profile) {
  std::string home = environment.get("HOME").value_or("");
  std::string credentials_path =
      non_empty(environment, "AWS_SHARED_CREDENTIALS_FILE").value_or(home + "/.aws/credentials");
  std::string config_path = non_empty(environment, "AWS_CONFIG_FILE").value_or(home + "/.aws/config");
  ProfileValues out;
  auto take = [&](const text::IniSection* section) {
    if (!section) return;
    out.found = true;
    for (const auto& e : section->entries) out.values.emplace(e.key, e.value);  // the first source wins
  };
  // The credentials file names profiles plainly; the config file as "profile x" ("default" either way).
  if (auto doc = read_ini(credentials_path)) take(doc->find(profile));
  if (auto doc = read_ini(config_path))
    for (const auto& section : doc->sections)
      if (profile_of_config_section(section.name) == profile) take(&section);
  return out;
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
  std::optional<ProfileValues> profile_values;
  auto profile_value = [&](const std::string& key) -> std::optional<std::string> {
    if (!profile_values) profile_values = read_profile(environment, profile);
    auto it = profile_values->values.find(key);
    if (it == profile_values->values.end() || it->second.empty()) return std::nullopt;
    return it->second;
  };

  if (settings.credentials && !settings.credentials->access_key_id.empty() &&
      !settings.credentials->secret_access_key.empty()) {
    config.credentials = *settings.credentials;
    config.credential_source = "explicit";
  } else if (auto key = non_empty(environment, "AWS_ACCESS_KEY_ID"),
             secret = non_empty(environment, "AWS_SECRET_ACCESS_KEY");
             key && secret) {
    config.credentials = {*key, *secret, non_empty(environment, "AWS_SESSION_TOKEN").value_or("")};
    config.credential_source = "environment";
  } else if (auto pkey = profile_value("aws_access_key_id"), psecret = profile_value("aws_secret_access_key");
             pkey && psecret) {
    config.credentials = {*pkey, *psecret, profile_value("aws_session_token").value_or("")};
    config.credential_source = "profile:" + profile;
  } else {
    throw Error(ErrorKind::construction,
                "no AWS credentials found (explicit keys, environment or profile " + profile + ")");
  }

  if (settings.region && !settings.region->empty())
    config.region = *settings.region;
  else if (auto r = non_empty(environment, "AWS_REGION"))
    config.region = *r;
  else if (auto r = non_empty(environment, "AWS_DEFAULT_REGION"))
    config.region = *r;
  else {
    // A broken profile file must not block keys that came from elsewhere: the region stays unset.
    try {
      config.region = profile_value("region").value_or("");
    } catch (const Error&) {
    }
  }
  return config;
}

}  // namespace veydrin::aws
