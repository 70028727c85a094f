#include "core/providers/aws/credential_chain.h"

#include <charconv>
#include <chrono>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

#include "core/net/crypto.h"
#include "core/providers/aws/credential_sources.h"
#include "core/text/shell_words.h"

namespace veydrin::aws {
namespace {

using net::Error;
using net::ErrorKind;
using Values = std::map<std::string, std::string>;

// Kept credentials are used until this long before they expire, so no call starts with
// credentials that run out under it.
constexpr std::int64_t kRefreshMargin = 600;

std::mutex cache_mutex;
std::map<std::string, TimedCredentials> cache;

std::optional<std::string> non_empty(const env::Environment& environment, std::string_view name) {
  auto v = environment.get(name);
  if (!v || v->empty()) return std::nullopt;
  return v;
}

std::optional<std::string> value(const Values& values, const std::string& key) {
  auto it = values.find(key);
  if (it == values.end() || it->second.empty()) return std::nullopt;
  return it->second;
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

void take(Values& into, const text::IniSection& section) {
  for (const auto& e : section.entries) into.emplace(e.key, e.value);  // the first source wins
}

std::int64_t now_seconds(const AwsConfig& config) {
  auto now = config.clock ? config.clock() : std::chrono::system_clock::now();
  return std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
}

// The cache key: a digest, so no secret is kept in it.
std::string cache_key(std::initializer_list<std::string_view> parts) {
  std::string joined;
  for (auto part : parts) (joined += part) += '\0';
  return net::sha256_hex(joined);
}

template <class Fetch>
net::sign::Credentials kept_or_fetched(const std::string& key, const AwsConfig& config, Fetch&& fetch) {
  auto now = now_seconds(config);
  {
    std::lock_guard lock(cache_mutex);
    auto it = cache.find(key);
    if (it != cache.end() && it->second.expires && *it->second.expires - kRefreshMargin > now)
      return it->second.credentials;
  }
  TimedCredentials fresh = fetch();
  if (fresh.expires && *fresh.expires - kRefreshMargin > now) {
    std::lock_guard lock(cache_mutex);
    cache[key] = fresh;
  }
  return fresh.credentials;
}

std::optional<net::sign::Credentials> static_keys(const Values& values) {
  auto key = value(values, "aws_access_key_id"), secret = value(values, "aws_secret_access_key");
  if (!key || !secret) return std::nullopt;
  return net::sign::Credentials{*key, *secret, value(values, "aws_session_token").value_or("")};
}

bool has_role(const Values& values) { return value(values, "role_arn") && !value(values, "web_identity_token_file"); }

class Resolver {
 public:
  Resolver(const AwsFiles& files, const AwsConfig& base, const env::Environment& environment)
      : files_(files), base_(base), environment_(environment) {}

  // The chain of one profile. The environment's web identity settings count only for the
  // profile asked for, not for the source profiles of a role.
  std::optional<net::sign::Credentials> resolve(const std::string& name, bool with_environment) {
    Values values = files_.profile(name).value_or(Values{});
    if (has_role(values)) return assumed_role(name, values);
    if (auto c = web_identity(name, values, with_environment)) return c;
    if (auto c = single_sign_on(name, values)) return c;
    if (auto c = static_keys(values)) return c;
    if (auto command = value(values, "credential_process")) {
      return kept_or_fetched(cache_key({"process", name, *command}), base_,
                             [&] { return process_credentials(base_, name, *command, environment_); });
    }
    return std::nullopt;
  }

 private:
  [[noreturn]] static void invalid(const std::string& profile, const std::string& why) {
    throw Error(ErrorKind::construction, "the AWS profile " + profile + " " + why);
  }

  AssumeRoleRequest role_request(const std::string& profile, const Values& values, const std::string& role_arn) {
    AssumeRoleRequest request;
    request.role_arn = role_arn;
    request.session_name = value(values, "role_session_name").value_or("");
    request.external_id = value(values, "external_id").value_or("");
    if (auto text = value(values, "duration_seconds")) {
      std::int64_t seconds = 0;
      auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), seconds);
      if (ec != std::errc() || end != text->data() + text->size() || seconds <= 0)
        invalid(profile, "has a duration_seconds that is not a positive whole number");
      request.duration_seconds = seconds;
    }
    return request;
  }

  static std::string with_session_name(AssumeRoleRequest& request, const AwsConfig& config) {
    std::string configured = request.session_name;
    if (request.session_name.empty()) request.session_name = "veydrin-session-" + std::to_string(now_seconds(config));
    return configured;
  }

  std::string endpoint_key(const std::string& prefix) const {
    auto it = base_.endpoints.find(prefix);
    return (it == base_.endpoints.end() ? base_.endpoint_url : it->second) + "|" + base_.region;
  }

  net::sign::Credentials assumed_role(const std::string& name, const Values& values) {
    if (!visited_.insert(name).second) invalid(name, "is part of a source_profile loop");
    auto source = value(values, "source_profile");
    auto credential_source = value(values, "credential_source");
    if (source && credential_source) invalid(name, "has both source_profile and credential_source");
    net::sign::Credentials from;
    if (credential_source) {
      if (*credential_source != "Environment")
        invalid(name, "uses credential_source " + *credential_source + "; only Environment is supported here");
      auto key = non_empty(environment_, "AWS_ACCESS_KEY_ID"),
           secret = non_empty(environment_, "AWS_SECRET_ACCESS_KEY");
      if (!key || !secret)
        invalid(name,
                "takes its source credentials from the environment, which has no AWS_ACCESS_KEY_ID and "
                "AWS_SECRET_ACCESS_KEY");
      from = {*key, *secret, non_empty(environment_, "AWS_SESSION_TOKEN").value_or("")};
    } else if (source) {
      from = source_credentials(name, *source);
    } else {
      invalid(name, "has role_arn but neither source_profile nor credential_source");
    }

    AssumeRoleRequest request = role_request(name, values, *value(values, "role_arn"));
    std::string configured_name = with_session_name(request, base_);
    AwsConfig sts = base_;
    sts.credentials = from;
    std::string key = cache_key({"role", request.role_arn, configured_name, request.external_id,
                                 std::to_string(request.duration_seconds.value_or(0)), endpoint_key("sts"),
                                 from.access_key_id, from.secret_access_key, from.session_token});
    return kept_or_fetched(key, base_, [&] { return assume_role(sts, request); });
  }

  // A source profile's own keys come first, even when it names a role itself (a profile may
  // name itself as its source this way); then its role; then the rest of its chain.
  net::sign::Credentials source_credentials(const std::string& name, const std::string& source) {
    auto values = files_.profile(source);
    if (!values) invalid(name, "names the source profile " + source + ", which is not in the AWS files");
    if (auto keys = static_keys(*values)) return *keys;
    if (visited_.count(source)) invalid(name, "is part of a source_profile loop");
    if (has_role(*values)) return assumed_role(source, *values);
    if (auto c = resolve(source, false)) return *c;
    invalid(source, "has no credentials to act as a source profile");
  }

  std::optional<net::sign::Credentials> web_identity(const std::string& name, const Values& values,
                                                     bool with_environment) {
    auto from_env = [&](const char* variable) {
      return with_environment ? non_empty(environment_, variable) : std::nullopt;
    };
    auto token_file = from_env("AWS_WEB_IDENTITY_TOKEN_FILE");
    if (!token_file) token_file = value(values, "web_identity_token_file");
    auto role_arn = from_env("AWS_ROLE_ARN");
    if (!role_arn) role_arn = value(values, "role_arn");
    if (!token_file || !role_arn) return std::nullopt;
    AssumeRoleRequest request = role_request(name, values, *role_arn);
    if (auto session = from_env("AWS_ROLE_SESSION_NAME")) request.session_name = *session;
    std::string configured_name = with_session_name(request, base_);
    std::string key = cache_key({"web-identity", request.role_arn, configured_name, *token_file,
                                 std::to_string(request.duration_seconds.value_or(0)), endpoint_key("sts")});
    return kept_or_fetched(key, base_, [&] { return assume_role_with_web_identity(base_, request, *token_file); });
  }

  std::optional<net::sign::Credentials> single_sign_on(const std::string& name, const Values& values) {
    bool sso = false;
    for (const char* key : {"sso_session", "sso_start_url", "sso_region", "sso_account_id", "sso_role_name"})
      sso = sso || value(values, key);
    if (!sso) return std::nullopt;
    SsoRequest request{name, "", "", value(values, "sso_account_id").value_or(""),
                       value(values, "sso_role_name").value_or("")};
    std::string start_url;
    if (auto session_name = value(values, "sso_session")) {
      auto session = files_.sso_session(*session_name);
      if (!session) invalid(name, "names the sso-session " + *session_name + ", which is not in the config file");
      request.cache_key = *session_name;
      start_url = value(*session, "sso_start_url").value_or("");
      request.sso_region = value(*session, "sso_region").value_or("");
    } else {
      start_url = value(values, "sso_start_url").value_or("");
      request.cache_key = start_url;
      request.sso_region = value(values, "sso_region").value_or("");
    }
    std::string missing;
    for (auto [key, text] :
         {std::pair{"sso_start_url", &start_url}, std::pair{"sso_region", &request.sso_region},
          std::pair{"sso_account_id", &request.account_id}, std::pair{"sso_role_name", &request.role_name}})
      if (text->empty()) missing += (missing.empty() ? "" : ", ") + std::string(key);
    if (!missing.empty()) invalid(name, "is set up for single sign-on but lacks " + missing);
    std::string key = cache_key({"sso", request.cache_key, start_url, request.sso_region, request.account_id,
                                 request.role_name, endpoint_key("portal.sso")});
    return kept_or_fetched(key, base_, [&] { return sso_role_credentials(base_, request, files_.home()); });
  }

  const AwsFiles& files_;
  const AwsConfig& base_;
  const env::Environment& environment_;
  std::set<std::string> visited_;
};

}  // namespace

AwsFiles::AwsFiles(const env::Environment& environment) {
  home_ = environment.get("HOME").value_or("");
  credentials_path_ = non_empty(environment, "AWS_SHARED_CREDENTIALS_FILE").value_or(home_ + "/.aws/credentials");
  config_path_ = non_empty(environment, "AWS_CONFIG_FILE").value_or(home_ + "/.aws/config");
}

void AwsFiles::load() const {
  if (loaded_) return;
  credentials_ = read_ini(credentials_path_);
  config_ = read_ini(config_path_);
  loaded_ = true;
}

std::optional<Values> AwsFiles::profile(const std::string& name) const {
  load();
  Values values;
  bool found = false;
  // The credentials file names profiles plainly; the config file as "profile x" ("default" either way).
  if (credentials_)
    if (const auto* section = credentials_->find(name)) {
      take(values, *section);
      found = true;
    }
  if (config_)
    for (const auto& section : config_->sections)
      if (profile_of_config_section(section.name) == name) {
        take(values, section);
        found = true;
      }
  if (!found) return std::nullopt;
  return values;
}

std::optional<Values> AwsFiles::sso_session(const std::string& name) const {
  load();
  if (!config_) return std::nullopt;
  for (const auto& section : config_->sections) {
    if (!section.name.starts_with("sso-session")) continue;
    try {
      auto words = text::split_shell_words(section.name);
      if (words.size() != 2 || words[0] != "sso-session" || words[1] != name) continue;
    } catch (const text::ShellWordsError&) {
      continue;
    }
    Values values;
    take(values, section);
    return values;
  }
  return std::nullopt;
}

std::optional<net::sign::Credentials> profile_credentials(const std::string& profile, const AwsFiles& files,
                                                          const AwsConfig& base, const env::Environment& environment) {
  return Resolver(files, base, environment).resolve(profile, true);
}

void clear_credential_cache() {
  std::lock_guard lock(cache_mutex);
  cache.clear();
}

}  // namespace veydrin::aws
