#pragma once
// The credentials a profile of the shared AWS files stands for, found as the AWS tools find
// them: an assumed role (role_arn with source_profile or credential_source = Environment), web
// identity, single sign-on, keys in the files, then credential_process. Temporary credentials
// are kept until shortly before they expire, so a scan of many regions asks STS once.
#include <map>
#include <optional>
#include <string>

#include "core/env/environment.h"
#include "core/providers/aws/aws_config.h"
#include "core/text/ini.h"

namespace veydrin::aws {

// The shared credentials and config files (AWS_SHARED_CREDENTIALS_FILE and AWS_CONFIG_FILE, else
// ~/.aws), read once on first use. A file that fails to parse throws net::Error (construction)
// when it is read.
class AwsFiles {
 public:
  explicit AwsFiles(const env::Environment& environment);

  // A profile's settings: the credentials file's section over the config file's.
  std::optional<std::map<std::string, std::string>> profile(const std::string& name) const;
  // The "[sso-session NAME]" section of the config file.
  std::optional<std::map<std::string, std::string>> sso_session(const std::string& name) const;
  const std::string& home() const { return home_; }

 private:
  void load() const;
  std::string home_, credentials_path_, config_path_;
  mutable bool loaded_ = false;
  mutable std::optional<text::IniDocument> credentials_, config_;
};

// `base` gives the region, endpoints, transport and clock for the calls a profile needs; its
// credentials are not used. nullopt when the profile holds no credential settings at all.
// Throws net::Error for settings that are wrong or a source that fails.
std::optional<net::sign::Credentials> profile_credentials(const std::string& profile, const AwsFiles& files,
                                                          const AwsConfig& base, const env::Environment& environment);

// Forgets every kept credential (tests).
void clear_credential_cache();

}  // namespace veydrin::aws
