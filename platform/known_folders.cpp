/*
 * Works out the user's folders from an environment lookup, the password database and
 * user-dirs.dirs, and makes folders closed to other users. The process-wide answer is computed
 * once, on the first call without an override, and then kept; an override, guarded by a mutex,
 * takes precedence while set. Home is resolved first, since the defaults for the configuration,
 * data, download and document folders are built on it.
 */
#include "platform/known_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <mutex>

namespace veydrin::platform {
namespace fs = std::filesystem;

namespace {

// Empty and relative values count as unset, so the caller's default applies instead of a folder
// that depends on the working directory.
std::optional<fs::path> absolute_from(const std::optional<std::string>& value) {
  if (!value || value->empty() || (*value)[0] != '/') return std::nullopt;
  return fs::path(*value);
}

// One entry of user-dirs.dirs: XDG_DOWNLOAD_DIR="$HOME/Downloads" (the only forms the file uses
// are "$HOME/..." and absolute paths).
std::optional<fs::path> user_dir(const fs::path& config, const fs::path& home, std::string_view name) {
  std::ifstream in(config / "user-dirs.dirs");
  std::string line;
  while (std::getline(in, line)) {
    // The name must start the line and be followed directly by "=", so comments, indented lines
    // and longer names that merely begin with it are passed over.
    if (line.rfind(name, 0) != 0 || line.size() <= name.size() || line[name.size()] != '=') continue;
    std::string value = line.substr(name.size() + 1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (value.rfind("$HOME", 0) == 0) {
      std::string rest = value.substr(5);
      // The slash has to go because joining with an absolute path would discard `home`:
      // "$HOME/Music" leaves "Music", giving home/Music. A bare "$HOME" leaves nothing, and the
      // caller then uses its default.
      if (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
      return rest.empty() ? std::nullopt : std::optional<fs::path>(home / rest);
    }
    if (!value.empty() && value[0] == '/') return fs::path(value);
  }
  return std::nullopt;
}

std::mutex override_mutex;
std::optional<KnownFolders> folders_override;

}  // namespace

KnownFolders resolve_known_folders(const EnvironmentLookup& lookup) {
  KnownFolders f;
  if (auto home = absolute_from(lookup("HOME"))) {
    f.home = *home;
  } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
    f.home = pw->pw_dir;
  } else {
    f.home = "/";
  }
  f.config = absolute_from(lookup("XDG_CONFIG_HOME")).value_or(f.home / ".config");
  f.data = absolute_from(lookup("XDG_DATA_HOME")).value_or(f.home / ".local" / "share");
  // Needs `f.config` and `f.home` already set: the environment is asked first, then
  // user-dirs.dirs, then the fallback under home.
  auto pick = [&](std::string_view name, std::string_view fallback) {
    if (auto direct = absolute_from(lookup(name))) return *direct;
    return user_dir(f.config, f.home, name).value_or(f.home / fallback);
  };
  f.downloads = pick("XDG_DOWNLOAD_DIR", "Downloads");
  f.documents = pick("XDG_DOCUMENTS_DIR", "Documents");
  f.temp = absolute_from(lookup("TMPDIR")).value_or("/tmp");
  return f;
}

KnownFolders known_folders() {
  {
    std::lock_guard lock(override_mutex);
    if (folders_override) return *folders_override;
  }
  // The real environment changes only at start-up, before other threads run.
  static const KnownFolders from_environment = resolve_known_folders([](std::string_view name) {
    // The view need not end in a zero byte, which `getenv` requires, hence the temporary string.
    const char* value = std::getenv(std::string(name).c_str());
    return value ? std::optional<std::string>(value) : std::nullopt;
  });
  return from_environment;
}

void override_known_folders(std::optional<KnownFolders> folders) {
  std::lock_guard lock(override_mutex);
  folders_override = std::move(folders);
}

fs::path private_temp_path(const fs::path& temp) { return temp / ("vey-drin-" + std::to_string(::geteuid())); }

std::optional<fs::path> private_temp_dir(const fs::path& temp) {
  const fs::path dir = private_temp_path(temp);
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  struct stat info {};
  // `lstat` does not follow a link, so a link planted under this predictable name is refused even
  // if it leads to a folder. Ownership is checked before the mode is changed.
  if (::lstat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) return std::nullopt;
  if ((info.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0) return std::nullopt;
  return dir;
}

bool make_private_folder(const fs::path& dir) {
  std::error_code ec;
  if (dir.has_parent_path()) fs::create_directories(dir.parent_path(), ec);
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat info {};
  if (::stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  // The mask keeps the owner's and the special bits and drops the rest: 0755 becomes 0700. Here
  // `stat` follows links, so a link to a folder is accepted, unlike in `private_temp_dir`.
  if (info.st_uid == ::geteuid() && (info.st_mode & 077) != 0) ::chmod(dir.c_str(), info.st_mode & 07700);
  return true;
}

fs::path app_data_dir() { return known_folders().data / std::string(app_identifier); }

}  // namespace veydrin::platform
