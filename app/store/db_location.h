#pragma once
// Which database file this run uses. Prefers "vdn_pro.db" in the application data folder;
// while that does not exist, copies in the newest non-empty database that earlier versions
// left under older names and folders (through SQLite, so nothing in its write-ahead log is
// lost), and falls back to a private folder under the temporary folder. Never fails; every
// decision is reported through `log`.
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/known_folders.h"

namespace veydrin::store {

struct DbFolders {
  std::optional<std::filesystem::path> app_data;      // the preferred folder
  std::optional<std::filesystem::path> local_data;    // the per-user local application data
  std::optional<std::filesystem::path> roaming_data;  // the per-user configuration folder
  std::filesystem::path temp;                         // the system's temporary folder
};

// The XDG stand-ins: data folder joined with the application identifier, the data folder as
// the local and the configuration folder as the roaming application-data folder.
DbFolders db_folders(const platform::KnownFolders& folders);

using StartupLog = std::function<void(std::string_view)>;

// `environment` answers LOCALAPPDATA and APPDATA (older versions' folders).
std::filesystem::path resolve_app_db_path(const DbFolders& folders, const platform::EnvironmentLookup& environment,
                                          const StartupLog& log);

// Appends `path` unless an equal path (component by component) is listed already.
void push_unique_path(std::vector<std::filesystem::path>& list, const std::filesystem::path& path);

}  // namespace veydrin::store
