#pragma once
// The user's folders by the XDG conventions. Resolved from the environment at first use; tests
// replace them with `override_known_folders`.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace veydrin::platform {

struct KnownFolders {
  std::filesystem::path home;       // $HOME
  std::filesystem::path config;     // $XDG_CONFIG_HOME, else ~/.config
  std::filesystem::path data;       // $XDG_DATA_HOME, else ~/.local/share
  std::filesystem::path downloads;  // XDG_DOWNLOAD_DIR (environment, then user-dirs.dirs), else ~/Downloads
  std::filesystem::path documents;  // XDG_DOCUMENTS_DIR likewise, else ~/Documents
  std::filesystem::path temp;       // $TMPDIR, else /tmp
};

using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view)>;

KnownFolders resolve_known_folders(const EnvironmentLookup& lookup);
// The folders in force: the override when one is set, else those of the process environment.
KnownFolders known_folders();
void override_known_folders(std::optional<KnownFolders> folders);

inline constexpr std::string_view app_identifier = "com.vey-drin.app";
// The per-user application data folder: the data folder joined with the identifier.
std::filesystem::path app_data_dir();

// This user's private folder in the temporary folder, "vey-drin-{euid}": made with mode 0700
// when missing; refused (nothing) when it is a link, not a folder, another user's, or open to
// others and cannot be closed.
std::filesystem::path private_temp_path(const std::filesystem::path& temp);
std::optional<std::filesystem::path> private_temp_dir(const std::filesystem::path& temp);

// Makes `dir` (and its missing parents) with mode 0700, and takes group and other access away
// from an existing one of this user's. False when it cannot be made or is not a folder.
bool make_private_folder(const std::filesystem::path& dir);

}  // namespace veydrin::platform
