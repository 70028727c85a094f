#include "app/store/db_location.h"

#include <sqlite3.h>

#include <string>
#include <system_error>

#include "app/store/sqlite.h"

namespace veydrin::store {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view preferred_name = "vdn_pro.db";
constexpr std::string_view older_names[] = {"vdn_pro.db", "vdn.db", "vey-drin.db", "veydrin.db"};
constexpr std::string_view product_folders[] = {"Veydrin", "vey-drin", "vey-drin-gui", "com.vey-drin.app"};

fs::path comparable(const fs::path& path) {
  fs::path normal = path.lexically_normal();
  if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
  return normal;
}

void push_with_products(std::vector<fs::path>& list, const fs::path& folder) {
  push_unique_path(list, folder);
  for (std::string_view product : product_folders) push_unique_path(list, folder / product);
}

struct OlderFile {
  fs::path path;
  fs::file_time_type written;
  std::uintmax_t size = 0;
};

std::optional<OlderFile> choose_older_file(const std::vector<fs::path>& folders, const fs::path& preferred) {
  std::optional<OlderFile> choice;
  for (const fs::path& folder : folders) {
    for (std::string_view name : older_names) {
      fs::path candidate = folder / name;
      std::error_code ec;
      if (!fs::is_regular_file(candidate, ec) || comparable(candidate) == comparable(preferred)) continue;
      std::uintmax_t size = fs::file_size(candidate, ec);
      if (ec || size == 0) continue;
      fs::file_time_type written = fs::last_write_time(candidate, ec);
      if (ec) continue;
      if (!choice || written > choice->written || (written == choice->written && size > choice->size))
        choice = OlderFile{candidate, written, size};
    }
  }
  return choice;
}

// Copies through SQLite's backup, so pages still in the older file's write-ahead log come
// along; the older file is opened read-only and never changed. The copy is made under a
// temporary name and moved into place once complete.
void copy_database(const fs::path& from, const fs::path& to) {
  fs::path partial = to;
  partial += ".partial";
  std::error_code ignored;
  fs::remove(partial, ignored);
  try {
    sql::Connection source = sql::Connection::open_read_only(from);
    sql::Connection target = sql::Connection::open(partial);
    sqlite3_backup* backup = sqlite3_backup_init(target.handle(), "main", source.handle(), "main");
    if (!backup) throw target.error();
    sqlite3_backup_step(backup, -1);
    if (int rc = sqlite3_backup_finish(backup); rc != SQLITE_OK) throw sql::database_error(rc, sqlite3_errstr(rc));
  } catch (...) {
    fs::remove(partial, ignored);
    throw;
  }
  std::error_code ec;
  fs::rename(partial, to, ec);
  if (ec) {
    fs::remove(partial, ignored);
    throw Error(ec.message());
  }
}

std::string shown(const fs::path& path) { return path.string(); }

}  // namespace

DbFolders db_folders(const platform::KnownFolders& folders) {
  auto given = [](const fs::path& p) { return p.empty() ? std::nullopt : std::optional<fs::path>(p); };
  DbFolders out;
  if (!folders.data.empty()) out.app_data = folders.data / platform::app_identifier;
  out.local_data = given(folders.data);
  out.roaming_data = given(folders.config);
  out.temp = folders.temp.empty() ? fs::temp_directory_path() : folders.temp;
  return out;
}

void push_unique_path(std::vector<fs::path>& list, const fs::path& path) {
  fs::path key = comparable(path);
  for (const fs::path& listed : list) {
    if (comparable(listed) == key) return;
  }
  list.push_back(path);
}

fs::path resolve_app_db_path(const DbFolders& folders, const platform::EnvironmentLookup& environment,
                             const StartupLog& log) {
  // Under the temporary folder only this user's private folder is used: where it cannot be
  // had, the fallback is a path that cannot be made, so the first open fails rather than use
  // a folder that others can reach.
  fs::path temp_root = platform::private_temp_path(folders.temp);
  fs::path fallback_dir = temp_root / "app-data-fallback";
  fs::path preferred_dir = folders.app_data.value_or(temp_root);
  fs::path preferred = preferred_dir / preferred_name;

  // The folder holds the database and the secret key: this user's alone.
  const bool made = folders.app_data ? platform::make_private_folder(preferred_dir)
                                     : platform::private_temp_dir(folders.temp).has_value();
  std::error_code ec;
  if (fs::is_regular_file(preferred, ec)) {
    log("using preferred app db: " + shown(preferred));
    return preferred;
  }

  std::vector<fs::path> candidates;
  push_unique_path(candidates, preferred_dir);
  if (folders.local_data) push_with_products(candidates, *folders.local_data);
  if (folders.roaming_data) push_with_products(candidates, *folders.roaming_data);
  for (std::string_view variable : {"LOCALAPPDATA", "APPDATA"}) {
    if (std::optional<std::string> value = environment(variable); value && !value->empty())
      push_with_products(candidates, *value);
  }
  push_unique_path(candidates, fallback_dir);
  std::optional<OlderFile> older = choose_older_file(candidates, preferred);

  if (!made) {
    if (older) {
      log("preferred app data dir unavailable; using legacy db " + shown(older->path));
      return older->path;
    }
    fs::path fallback = fallback_dir / preferred_name;
    std::error_code fallback_ec;
    bool fallback_made =
        platform::private_temp_dir(folders.temp) && (fs::create_directory(fallback_dir, fallback_ec), !fallback_ec);
    if (!fallback_made) log("failed to create both preferred and fallback app data dirs");
    log("using fallback app db: " + shown(fallback));
    return fallback;
  }
  if (!older) {
    log("using preferred app db (new): " + shown(preferred));
    return preferred;
  }
  try {
    copy_database(older->path, preferred);
  } catch (const std::exception& e) {
    log("failed to copy legacy db from " + shown(older->path) + " to " + shown(preferred) + ": " + e.what());
    log("using legacy app db in place: " + shown(older->path));
    return older->path;
  }
  log("migrated app db from " + shown(older->path) + " to " + shown(preferred));
  return preferred;
}

}  // namespace veydrin::store
