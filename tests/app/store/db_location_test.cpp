#include "app/store/db_location.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <thread>

#include "app/store/sqlite.h"
#include "tests/support/temp_dir.h"

namespace veydrin::store {
namespace {
namespace fs = std::filesystem;

class DbLocationTest : public ::testing::Test {
 protected:
  fs::path resolve() {
    lines.clear();
    return resolve_app_db_path(
        folders,
        [this](std::string_view name) -> std::optional<std::string> {
          auto it = env.find(std::string(name));
          if (it == env.end()) return std::nullopt;
          return it->second;
        },
        [this](std::string_view line) { lines.emplace_back(line); });
  }
  static void write(const fs::path& path, const std::string& bytes, int age_seconds = 0) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    static const fs::file_time_type base = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(path, base + std::chrono::seconds(age_seconds));
  }

  veydrin::testing::TempDir dir;
  DbFolders folders{.app_data = dir / "data" / "com.vey-drin.app",
                    .local_data = dir / "data",
                    .roaming_data = dir / "config",
                    .temp = dir / "tmp"};
  std::map<std::string, std::string> env;
  std::vector<std::string> lines;
  fs::path preferred = dir / "data" / "com.vey-drin.app" / "vdn_pro.db";
};

TEST_F(DbLocationTest, CleanMachineGetsThePreferredFile) {
  fs::create_directories(folders.temp);
  EXPECT_EQ(resolve(), preferred);
  EXPECT_TRUE(fs::is_directory(preferred.parent_path()));
  EXPECT_EQ(lines, std::vector<std::string>{"using preferred app db (new): " + preferred.string()});
}

TEST_F(DbLocationTest, TheAppDataFolderIsThisUsersAlone) {
  const mode_t before = ::umask(022);
  resolve();
  ::umask(before);
  EXPECT_EQ(fs::status(preferred.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
  fs::permissions(preferred.parent_path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::others_exec);
  write(preferred, "x");
  EXPECT_EQ(resolve(), preferred);
  EXPECT_EQ(fs::status(preferred.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(DbLocationTest, ExistingPreferredFileWinsEvenWhenEmpty) {
  fs::create_directories(folders.temp);
  write(preferred, "");
  write(dir / "data" / "Veydrin" / "vdn.db", "0123456789");
  EXPECT_EQ(resolve(), preferred);
  EXPECT_EQ(lines, std::vector<std::string>{"using preferred app db: " + preferred.string()});
  EXPECT_EQ(fs::file_size(preferred), 0u);
}

TEST_F(DbLocationTest, EmptyNewerFileIsSkippedAndNewestNonEmptyIsChosen) {
  fs::create_directories(folders.temp);
  // Not SQLite files: the copy fails and the chosen file is used where it lies.
  write(dir / "data" / "Veydrin" / "vdn.db", "0123456789", 0);
  write(dir / "config" / "veydrin.db", "", 100);
  EXPECT_EQ(resolve(), dir / "data" / "Veydrin" / "vdn.db");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].starts_with("failed to copy legacy db from " + (dir / "data" / "Veydrin" / "vdn.db").string() +
                                   " to " + preferred.string() + ": "));
  EXPECT_EQ(lines[1], "using legacy app db in place: " + (dir / "data" / "Veydrin" / "vdn.db").string());
  EXPECT_FALSE(fs::exists(preferred));
  EXPECT_EQ(fs::file_size(dir / "data" / "Veydrin" / "vdn.db"), 10u);
}

TEST_F(DbLocationTest, EqualTimesPreferLargerThenEarlier) {
  fs::create_directories(folders.temp);
  write(dir / "data" / "vdn.db", "12345", 5);
  write(dir / "config" / "vdn.db", "1234567", 5);
  write(dir / "config" / "Veydrin" / "vdn.db", "1234567", 5);
  resolve();
  EXPECT_EQ(lines.back(), "using legacy app db in place: " + (dir / "config" / "vdn.db").string());
}

TEST_F(DbLocationTest, LegacyDatabaseWithUncheckpointedWalIsCopiedOnce) {
  fs::create_directories(folders.temp);
  fs::path scratch = dir / "scratch" / "veydrin.db";
  fs::create_directories(scratch.parent_path());
  fs::path legacy = dir / "config" / "vey-drin" / "veydrin.db";
  fs::create_directories(legacy.parent_path());
  {
    sql::Connection writer = sql::Connection::open(scratch);
    writer.exec(
        "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
        "CREATE TABLE t (v TEXT); INSERT INTO t VALUES ('in the log');");
    // While the writer is open the rows live only in the log: copy both files as they are.
    ASSERT_GT(fs::file_size(fs::path(scratch.string() + "-wal")), 0u);
    fs::copy_file(scratch, legacy);
    fs::copy_file(scratch.string() + "-wal", legacy.string() + "-wal");
  }
  auto legacy_size = fs::file_size(legacy);
  auto legacy_time = fs::last_write_time(legacy);
  env["APPDATA"] = (dir / "config").string();
  EXPECT_EQ(resolve(), preferred);
  EXPECT_EQ(lines, std::vector<std::string>{"migrated app db from " + legacy.string() + " to " + preferred.string()});
  {
    sql::Connection copy = sql::Connection::open(preferred);
    sql::Statement s(copy, "SELECT v FROM t");
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.get<std::string>("v"), "in the log");
  }
  EXPECT_EQ(fs::file_size(legacy), legacy_size);
  EXPECT_EQ(fs::last_write_time(legacy), legacy_time);
  EXPECT_EQ(resolve(), preferred);
  EXPECT_EQ(lines, std::vector<std::string>{"using preferred app db: " + preferred.string()});
}

TEST_F(DbLocationTest, UnavailablePreferredFolderUsesLegacyOrPrivateFallback) {
  fs::create_directories(folders.temp);
  write(dir / "blocker", "x");
  folders.app_data = dir / "blocker" / "app";
  fs::path expected_fallback =
      dir / "tmp" / ("vey-drin-" + std::to_string(::geteuid())) / "app-data-fallback" / "vdn_pro.db";
  EXPECT_EQ(resolve(), expected_fallback);
  EXPECT_EQ(lines, std::vector<std::string>{"using fallback app db: " + expected_fallback.string()});
  struct stat info {};
  ASSERT_EQ(::stat(expected_fallback.parent_path().parent_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  write(dir / "data" / "vey-drin-gui" / "vey-drin.db", "abc");
  EXPECT_EQ(resolve(), dir / "data" / "vey-drin-gui" / "vey-drin.db");
  EXPECT_EQ(lines, std::vector<std::string>{"preferred app data dir unavailable; using legacy db " +
                                            (dir / "data" / "vey-drin-gui" / "vey-drin.db").string()});
}

TEST_F(DbLocationTest, NeitherFolderCanBeMade) {
  write(dir / "blocker", "x");
  folders.app_data = dir / "blocker" / "app";
  folders.temp = dir / "blocker" / "tmp";
  fs::path fallback = resolve();
  EXPECT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "failed to create both preferred and fallback app data dirs");
  EXPECT_EQ(lines[1], "using fallback app db: " + fallback.string());
}

TEST_F(DbLocationTest, WithoutAnAppDataFolderThePrivateTempFolderIsPreferred) {
  fs::create_directories(folders.temp);
  folders.app_data.reset();
  fs::path base = dir / "tmp" / ("vey-drin-" + std::to_string(::geteuid()));
  EXPECT_EQ(resolve(), base / "vdn_pro.db");
  EXPECT_EQ(lines, std::vector<std::string>{"using preferred app db (new): " + (base / "vdn_pro.db").string()});
  EXPECT_EQ(fs::status(base).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(DbLocationTest, ExistingPreferredFileMakesNothing) {
  write(preferred, "x");
  resolve();
  EXPECT_FALSE(fs::exists(folders.temp));
}

TEST(PushUniquePath, EqualPathsAreListedOnce) {
  std::vector<fs::path> list;
  push_unique_path(list, "/a/b");
  push_unique_path(list, "/a//b/");
  push_unique_path(list, "/a/b/c");
  EXPECT_EQ(list, (std::vector<fs::path>{"/a/b", "/a/b/c"}));
}

TEST_F(DbLocationTest, LocalAppDataEqualToLocalFolderIsSearchedOnce) {
  fs::create_directories(folders.temp);
  env["LOCALAPPDATA"] = (dir / "data").string() + "/";
  write(dir / "data" / "vdn.db", "abc");
  resolve();
  EXPECT_EQ(lines.back(), "using legacy app db in place: " + (dir / "data" / "vdn.db").string());
}

TEST(DbFolders, MapsKnownFolders) {
  platform::KnownFolders known{.home = "/h", .config = "/h/.config", .data = "/h/.local/share", .temp = "/t"};
  DbFolders folders = db_folders(known);
  EXPECT_EQ(folders.app_data, fs::path("/h/.local/share/com.vey-drin.app"));
  EXPECT_EQ(folders.local_data, fs::path("/h/.local/share"));
  EXPECT_EQ(folders.roaming_data, fs::path("/h/.config"));
  EXPECT_EQ(folders.temp, fs::path("/t"));
}

}  // namespace
}  // namespace veydrin::store
