#include "app/base/startup_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <regex>

#include "tests/app/shell/shell_test_env.h"

namespace {

namespace fs = std::filesystem;
using namespace veydrin;
using veydrin::testing::read_text;

TEST(StartupLog, LineFormat) {
  base::mark_startup();
  const std::string line = base::format_log_line("hello");
  EXPECT_TRUE(std::regex_match(line, std::regex(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] \[\+\d+ms\] hello\n)"))) << line;
}

TEST(StartupLog, ControlCharactersCannotForgeALine) {
  EXPECT_EQ(base::escape_log_message("a\nb\r\x1b[31m\x7f\tz"), "a\\nb\\r\\x1b[31m\\x7f\tz");
  EXPECT_EQ(base::escape_log_message("x\xE2\x80\xA8y\xC2\x85z"), "x\\u{2028}y\\u{85}z");
  EXPECT_EQ(base::escape_log_message("caf\xC3\xA9 C:\\path"), "caf\xC3\xA9 C:\\path");
  // Bytes that are not UTF-8 (a lone lead, a stray continuation, an overlong form, a cut end).
  EXPECT_EQ(base::escape_log_message("a\xff"
                                     "b\x80"
                                     "c\xC0\xAF"
                                     "d\xE2\x82"),
            "a\\xffb\\x80c\\xc0\\xafd\\xe2\\x82");
  EXPECT_EQ(base::escape_log_message("\xF0\x9F\x98\x80"), "\xF0\x9F\x98\x80");
  const std::string line = base::format_log_line("one\n[2026-01-01 00:00:00] [+0ms] forged");
  EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
}

TEST(StartupLog, CandidatePaths) {
  veydrin::testing::ShellTestEnv test;
  auto& environment = env::process_environment();
  const fs::path temp_file = base::private_temp_log_dir() / "vdn.log";
  EXPECT_EQ(base::private_temp_log_dir().parent_path(), test / "tmp");
  EXPECT_THAT(base::resolve_log_paths(), ::testing::ElementsAre(temp_file));

  environment.set("LOCALAPPDATA", (test / "local").string());
  const fs::path local_file = test / "local" / "Veydrin" / "vdn.log";
  EXPECT_THAT(base::resolve_log_paths(), ::testing::ElementsAre(local_file, temp_file));

  environment.set("VDN_LOG_PATH", "   ");
  EXPECT_THAT(base::resolve_log_paths(), ::testing::ElementsAre(local_file, temp_file));

  environment.set("VDN_LOG_PATH", "  " + (test / "custom" / "x.log").string() + " \t");
  EXPECT_THAT(base::resolve_log_paths(), ::testing::ElementsAre(test / "custom" / "x.log", local_file, temp_file));

  environment.set("VDN_LOG_PATH", local_file.string());
  EXPECT_THAT(base::resolve_log_paths(), ::testing::ElementsAre(local_file, temp_file));
}

TEST(StartupLog, WritesEveryCandidateAndCreatesFolders) {
  veydrin::testing::ShellTestEnv test;
  auto& environment = env::process_environment();
  environment.set("LOCALAPPDATA", (test / "local").string());
  environment.set("VDN_LOG_PATH", " " + (test / "deep" / "er" / "x.log").string() + " ");
  base::log_startup_event("first");
  base::log_startup_event("second");
  for (const auto& path : base::resolve_log_paths()) {
    const std::string text = read_text(path);
    EXPECT_NE(text.find("] first\n"), std::string::npos) << path;
    EXPECT_LT(text.find("] first\n"), text.find("] second\n")) << path;
  }
  // Same file twice in the list would double the line: it is listed once.
  environment.set("VDN_LOG_PATH", (test / "local" / "Veydrin" / "vdn.log").string());
  base::log_startup_event("once");
  const std::string local = read_text(test / "local" / "Veydrin" / "vdn.log");
  EXPECT_EQ(local.find("] once\n"), local.rfind("] once\n"));
}

TEST(StartupLog, TemporaryFolderIsPrivate) {
  veydrin::testing::ShellTestEnv test;
  base::log_startup_event("private");
  struct stat st {};
  ASSERT_EQ(::lstat(base::private_temp_log_dir().c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::lstat((base::private_temp_log_dir() / "vdn.log").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0077, 0u);
}

TEST(StartupLog, LinksAreNotFollowed) {
  veydrin::testing::ShellTestEnv test;
  const fs::path target = test / "target.txt";
  { std::ofstream(target) << "untouched"; }
  // A link planted where the private folder goes, and one planted as the log file.
  fs::create_directory_symlink(test / "elsewhere", base::private_temp_log_dir());
  fs::create_directories(test / "elsewhere");
  env::process_environment().set("VDN_LOG_PATH", (test / "link.log").string());
  fs::create_symlink(target, test / "link.log");
  ::testing::internal::CaptureStderr();
  base::log_startup_event("planted");
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(read_text(target), "untouched");
  EXPECT_FALSE(fs::exists(test / "elsewhere" / "vdn.log"));
  EXPECT_NE(err.find("] planted\n"), std::string::npos);
}

TEST(StartupLog, StandardErrorWhenNothingIsWritable) {
  veydrin::testing::ShellTestEnv test;
  { std::ofstream(test / "blocker") << "a file, not a folder"; }
  env::process_environment().set("VDN_LOG_PATH", (test / "blocker" / "x.log").string());
  env::process_environment().set("LOCALAPPDATA", (test / "blocker").string());
  platform::KnownFolders folders = platform::known_folders();
  folders.temp = test / "blocker";
  platform::override_known_folders(folders);
  ::testing::internal::CaptureStderr();
  base::log_startup_event("nowhere");
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("] nowhere\n"), std::string::npos);
}

TEST(StartupLog, ActivePath) {
  veydrin::testing::ShellTestEnv test;
  env::process_environment().set("LOCALAPPDATA", (test / "local").string());
  const fs::path temp_file = base::private_temp_log_dir() / "vdn.log";
  // Nothing exists yet: the first candidate.
  EXPECT_EQ(base::active_log_path(), test / "local" / "Veydrin" / "vdn.log");
  fs::create_directories(temp_file.parent_path());
  { std::ofstream(temp_file) << "x"; }
  EXPECT_EQ(base::active_log_path(), temp_file);
}

TEST(StartupLog, UnixTime) {
  const auto now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  EXPECT_NEAR(static_cast<double>(base::now_unix_ts()), static_cast<double>(now), 2.0);
}

}  // namespace
