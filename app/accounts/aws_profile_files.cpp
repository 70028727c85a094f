#include "app/accounts/aws_profile_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "app/accounts/credential_masking.h"
#include "core/providers/aws/aws_config.h"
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

// The file's text and what it says. A missing file is nullopt; a file that cannot be read or
// parsed is an error, so it is never rewritten.
struct LoadedFile {
  std::string text;
  text::IniDocument doc;
};

std::optional<LoadedFile> load(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(system_error_text(errno));
  std::stringstream buffer;
  buffer << in.rdbuf();
  try {
    auto doc = text::parse_ini(buffer.str());
    return LoadedFile{buffer.str(), std::move(doc)};
  } catch (const text::IniError& e) {
    throw std::runtime_error(e.what());
  }
}

// A config file that cannot be parsed counts as empty for reading, but is never rewritten.
std::optional<text::IniDocument> load_or_empty(const std::filesystem::path& path) {
  try {
    if (auto file = load(path)) return std::move(file->doc);
  } catch (const std::runtime_error&) {
  }
  return std::nullopt;
}

// The config section of a profile as the file names it ("profile x", "profile \"x\"", "default").
const text::IniSection* find_config_section(const text::IniDocument& config, const std::string& profile) {
  for (const auto& section : config.sections)
    if (aws::profile_of_config_section(section.name) == profile) return &section;
  return nullptr;
}

// Edits that rethrow the INI reader's failure as the text the user sees.
template <class Edit>
std::string edited(Edit&& edit) {
  try {
    return edit();
  } catch (const text::IniError& e) {
    throw std::runtime_error(e.what());
  }
}

// Writes through a private temporary file and a rename, so a reader never sees half a file
// and the secrets are never readable by others.
void store(const std::filesystem::path& path, const std::string& content) {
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

// A line break, another control character or a bracket would let one value rewrite the
// structure of the file (the AWS tools read values raw).
void check_writable(const std::string& what) {
  bool control =
      std::any_of(what.begin(), what.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
  if (control || what.find_first_of("[]") != std::string::npos)
    throw std::runtime_error("AWS profile names and values cannot contain line breaks or brackets");
}

void check_name(const std::string& name) {
  check_writable(name);
  if (text::is_blank(name)) throw std::runtime_error("AWS profile name cannot be empty");
}

// Sets the region in the profile's config section, in place. Read before anything is written, so
// a broken config fails the whole save.
std::string config_with_region(const std::optional<LoadedFile>& config, const std::string& name,
                               const std::string& region) {
  std::string section = config_section_name(name);
  if (config)
    if (const auto* existing = find_config_section(config->doc, name)) section = existing->name;
  return edited([&] { return text::set_ini_values(config ? config->text : "", section, {{"region", region}}); });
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
  for (const auto& section : credentials->doc.sections) {
    const auto* config_section = find_config_section(config, section.name);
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
  check_name(name);
  for (const auto* value : {&access_key_id, &secret_access_key}) check_writable(*value);
  if (region) check_writable(*region);
  ensure_dir(dir_);
  auto credentials = load(credentials_path());
  std::string new_credentials = edited([&] {
    return text::set_ini_values(credentials ? credentials->text : "", name,
                                {{"aws_access_key_id", access_key_id}, {"aws_secret_access_key", secret_access_key}});
  });
  std::optional<std::string> new_config;
  if (region) new_config = config_with_region(load(config_path()), name, *region);
  store(credentials_path(), new_credentials);
  if (new_config) store(config_path(), *new_config);
}

void AwsProfileFiles::save_profile_reference(const std::string& name, const std::optional<std::string>& region) const {
  check_name(name);
  if (region) check_writable(*region);
  ensure_dir(dir_);
  auto credentials = load(credentials_path());
  std::optional<std::string> new_config;
  if (region) new_config = config_with_region(load(config_path()), name, *region);
  if (!credentials) store(credentials_path(), "");  // the file exists afterwards
  if (new_config) store(config_path(), *new_config);
}

void AwsProfileFiles::delete_profile(const std::string& name) const {
  if (auto credentials = load(credentials_path()); credentials && credentials->doc.find(name)) {
    store(credentials_path(), edited([&] { return text::remove_ini_section(credentials->text, name); }));
  }
  try {
    if (auto config = load(config_path())) {
      std::string text = config->text;
      for (const auto& section : config->doc.sections)
        if (aws::profile_of_config_section(section.name) == name) text = text::remove_ini_section(text, section.name);
      if (text != config->text) store(config_path(), text);
    }
  } catch (const std::exception&) {
    // A broken or unwritable config file does not fail the deletion.
  }
}

std::vector<AwsSsoProfileCandidate> AwsProfileFiles::list_sso_profile_candidates() const {
  auto config = load(config_path());
  if (!config) return {};
  std::vector<AwsSsoProfileCandidate> out;
  for (const auto& section : config->doc.sections) {
    // Only sections the AWS tools take for profiles: a listed profile must be one they can use.
    auto name = aws::profile_of_config_section(section.name);
    if (!name || text::is_blank(*name) || !has_sso_keys(section)) continue;
    const std::string* region = section.get("region");
    out.push_back({*name, region ? *region : "us-east-1"});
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
