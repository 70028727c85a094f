#pragma once
// The user's shared AWS files, ~/.aws/credentials and ~/.aws/config: the profiles they define,
// saving and deleting profiles, and the single-sign-on profiles of the config file. Nothing is
// cached; every call reads the files again and every change is written at once (atomically,
// mode 0600). Failures throw std::runtime_error with the text the user sees.
#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/json/codec.h"

namespace veydrin::accounts {

struct AwsProfile {
  std::string name;
  std::string region;
  std::string key;
  std::string secret;
  std::string auth_type;  // "sso", "access_key" or "profile"

  bool operator==(const AwsProfile&) const = default;
};

struct AwsSsoProfileCandidate {
  std::string name;
  std::string region;

  bool operator==(const AwsSsoProfileCandidate&) const = default;
};

class AwsProfileFiles {
 public:
  // The ".aws" folder of the user's home folder.
  AwsProfileFiles();
  explicit AwsProfileFiles(std::filesystem::path aws_dir) : dir_(std::move(aws_dir)) {}

  std::vector<AwsProfile> list_profiles() const;
  void save_profile(const std::string& name, const std::string& access_key_id, const std::string& secret_access_key,
                    const std::optional<std::string>& region) const;
  void save_profile_reference(const std::string& name, const std::optional<std::string>& region) const;
  void delete_profile(const std::string& name) const;
  std::vector<AwsSsoProfileCandidate> list_sso_profile_candidates() const;

  std::filesystem::path credentials_path() const { return dir_ / "credentials"; }
  std::filesystem::path config_path() const { return dir_ / "config"; }

 private:
  std::filesystem::path dir_;
};

// "default" for the profile default, "profile {name}" for every other.
std::string config_section_name(const std::string& profile);

// The listing the user interface gets: secrets masked.
std::vector<AwsProfile> list_aws_profiles(const AwsProfileFiles& files);
// Saves a profile from the edit form; a secret left as the masked form of the stored one keeps
// the stored secret.
void save_aws_profile(const AwsProfileFiles& files, const std::string& name, const std::string& access_key_id,
                      const std::string& secret_access_key, const std::optional<std::string>& region);

constexpr auto json_record(json::Type<AwsProfile>) {
  using T = AwsProfile;
  return json::record("AwsProfile", std::tuple{
                                        json::required("name", &T::name),
                                        json::required("region", &T::region),
                                        json::required("key", &T::key),
                                        json::required("secret", &T::secret),
                                        json::required("auth_type", &T::auth_type),
                                    });
}

constexpr auto json_record(json::Type<AwsSsoProfileCandidate>) {
  using T = AwsSsoProfileCandidate;
  return json::record("AwsSsoProfileCandidate",
                      std::tuple{json::required("name", &T::name), json::required("region", &T::region)});
}

}  // namespace veydrin::accounts
