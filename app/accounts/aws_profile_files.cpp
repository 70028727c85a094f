#include "app/accounts/aws_profile_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "app/accounts/credential_masking.h"
#include "core/text/ini.h"
#include "core/text/utf8.h"
#include "platform/known_folders.h"

namespace veydrin::accounts {
namespace {

constexpr const char* kSsoKeys[] = {"sso_session", "sso_start_url", "sso_account_id", "sso_role_name"};

bool has_sso_keys(const text::IniSection& section) {
  for (const char* key : kSsoKeys)
    if (section.get(key)) return true;
  return false;
}

std::string system_error_text(int error) { return std::strerror(error); }

std::optional<text::IniDocument> load(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(system_error_text(errno));
  std::stringstream buffer;
  buffer << in.rdbuf();
  try {
    return text::parse_ini(buffer.str());
  } catch (const text::IniError& e) {
    throw std::runtime_error(e.what());
  }
}

// A config file that cannot be parsed counts as empty for reading, but is never rewritten.
std::optional<text::IniDocument> load_or_empty(const std::filesystem::path& path) {
  try {
    return load(path);
  } catch (const std::runtime_error&) {
    return std::nullopt;
  }
}

// Writes through a private temporary file and a rename, so a reader never sees half a file
// and the secrets are never readable by others.
void store(const std::filesystem::path& path, const text::IniDocument& doc) {
  std::string content = text::write_ini(doc);
  std::string temp = path.string() + ".tmp-XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) throw std::runtime_error(system_error_text(errno));
  bool ok = fchmod(fd, 0600) == 0;
  for (std::size_t done = 0; ok && done < content.size();) {
    ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  ok = ok && fsync(fd) == 0;
  int error = errno;
  ok = (::close(fd) == 0) && ok;
  if (ok && std::rename(temp.c_str(), path.c_str()) == 0) return;
  if (!error) error = errno;
  ::unlink(temp.c_str());
  throw std::runtime_error(system_error_text(error));
}

void ensure_dir(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) throw std::runtime_error(ec.message());
}

// A line break or a bracket would let one value rewrite the structure of the file.
void check_writable(const std::string& what) {
  if (what.find_first_of("\r\n[]") != std::string::npos)
    throw std::runtime_error("AWS profile names and values cannot contain line breaks or brackets");
}

}  // namespace

std::string config_section_name(const std::string& profile) {
  return profile == "default" ? profile : "profile " + profile;
}

AwsProfileFiles::AwsProfileFiles() {
  auto home = platform::known_folders().home;
  if (home.empty()) throw std::runtime_error("Cannot find the home folder for the AWS profile files");
  dir_ = home / ".aws";
}

std::vector<AwsProfile> AwsProfileFiles::list_profiles() const {
  auto credentials = load(credentials_path());
  if (!credentials) return {};
  auto config = load_or_empty(config_path()).value_or(text::IniDocument{});
  std::vector<AwsProfile> out;
  for (const auto& section : credentials->sections) {
    const auto* config_section = config.find(config_section_name(section.name));
    AwsProfile p;
    p.name = section.name;
    const std::string* region = config_section ? config_section->get("region") : nullptr;
    p.region = region ? *region : "us-east-1";
    if (const auto* key = section.get("aws_access_key_id")) p.key = *key;
    if (const auto* secret = section.get("aws_secret_access_key")) p.secret = *secret;
    if (config_section && has_sso_keys(*config_section)) {
      p.auth_type = "sso";
    } else if (!text::is_blank(p.key) && !text::is_blank(p.secret)) {
      p.auth_type = "access_key";
    } else {
      p.auth_type = "profile";
    }
    out.push_back(std::move(p));
  }
  return out;
}

void AwsProfileFiles::save_profile(const std::string& name, const std::string& access_key_id,
                                   const std::string& secret_access_key,
                                   const std::optional<std::string>& region) const {
  for (const auto* value : {&name, &access_key_id, &secret_access_key}) check_writable(*value);
  if (region) check_writable(*region);
  ensure_dir(dir_);
  auto credentials = load(credentials_path()).value_or(text::IniDocument{});
  // Read the config before writing anything, so a broken config fails the whole save.
  std::optional<text::IniDocument> config;
  if (region) config = load(config_path()).value_or(text::IniDocument{});
  auto& section = credentials.find_or_add(name);
  section.set("aws_access_key_id", access_key_id);
  section.set("aws_secret_access_key", secret_access_key);
  store(credentials_path(), credentials);
  if (region) {
    config->find_or_add(config_section_name(name)).set("region", *region);
    store(config_path(), *config);
  }
}

void AwsProfileFiles::save_profile_reference(const std::string& name,
                                             const std::optional<std::string>& region) const {
  check_writable(name);
  if (region) check_writable(*region);
  ensure_dir(dir_);
  auto credentials = load(credentials_path()).value_or(text::IniDocument{});
  std::optional<text::IniDocument> config;
  if (region) config = load(config_path()).value_or(text::IniDocument{});
  store(credentials_path(), credentials);
  if (region) {
    config->find_or_add(config_section_name(name)).set("region", *region);
    store(config_path(), *config);
  }
}

void AwsProfileFiles::delete_profile(const std::string& name) const {
  if (auto credentials = load(credentials_path())) {
    credentials->remove(name);
    store(credentials_path(), *credentials);
  }
  try {
    if (auto config = load(config_path())) {
      config->remove(config_section_name(name));
      store(config_path(), *config);
    }
  } catch (const std::runtime_error&) {
    // A broken or unwritable config file does not fail the deletion.
  }
}

std::vector<AwsSsoProfileCandidate> AwsProfileFiles::list_sso_profile_candidates() const {
  auto config = load(config_path());
  if (!config) return {};
  std::vector<AwsSsoProfileCandidate> out;
  for (const auto& section : config->sections) {
    if (section.name.starts_with("sso-session ")) continue;
    std::string_view name = text::trim(section.name);
    if (name.empty()) continue;
    if (name != "default" && section.name.starts_with("profile ")) {
      name = text::trim(std::string_view(section.name).substr(8));
      if (name.empty()) continue;
    }
    if (!has_sso_keys(section)) continue;
    const std::string* region = section.get("region");
    out.push_back({std::string(name), region ? *region : "us-east-1"});
  }
  return out;
}

std::vector<AwsProfile> list_aws_profiles(const AwsProfileFiles& files) {
  auto profiles = files.list_profiles();
  for (auto& p : profiles) p.secret = mask_secret_value(p.secret);
  return profiles;
}

void save_aws_profile(const AwsProfileFiles& files, const std::string& name, const std::string& access_key_id,
                      const std::string& secret_access_key, const std::optional<std::string>& region) {
  std::string secret = secret_access_key;
  for (const auto& p : files.list_profiles())
    if (p.name == name && is_unchanged_mask(secret_access_key, p.secret)) secret = p.secret;
  files.save_profile(name, access_key_id, secret, region);
}

}  // namespace veydrin::accounts
