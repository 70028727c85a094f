#include "app/shell/log_viewer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "platform/opener.h"
#include "tests/app/shell/shell_test_env.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace veydrin;
using shell::parse_system_log_line;

void write_file(const std::filesystem::path& path, std::string_view content) {
  std::ofstream(path, std::ios::binary) << content;
}

TEST(SystemLogLine, Classification) {
  struct Case {
    std::string line;
    std::optional<std::string> timestamp;
    std::string level, area, event, message;
  } cases[] = {
      {"[2026-01-02 03:04:05] [+12ms] main entered", "2026-01-02 03:04:05", "info", "general", "[+12ms] main entered",
       "[+12ms] main entered"},
      {"[t] setup failed: proxy down", "t", "error", "startup", "setup failed", "setup failed: proxy down"},
      {"  [] Warning with DEBUG detail  ", "", "warn", "general", "Warning with DEBUG detail",
       "Warning with DEBUG detail"},
      {"[no close bracket update", std::nullopt, "info", "update", "[no close bracket update",
       "[no close bracket update"},
      {"the capital city: ok", std::nullopt, "info", "local_api", "the capital city", "the capital city: ok"},
      {"PANIC at scan", std::nullopt, "error", "scan", "PANIC at scan", "PANIC at scan"},
      {"Upload FAILED", std::nullopt, "error", "general", "Upload FAILED", "Upload FAILED"},
      {": starts with a colon", std::nullopt, "info", "general", "log event", ": starts with a colon"},
      {"", std::nullopt, "info", "general", "log event", ""},
  };
  for (const auto& c : cases) {
    const auto r = parse_system_log_line(7, c.line);
    EXPECT_EQ(r.line_number, 7u);
    EXPECT_EQ(r.timestamp, c.timestamp) << c.line;
    EXPECT_EQ(r.level, c.level) << c.line;
    EXPECT_EQ(r.area, c.area) << c.line;
    EXPECT_EQ(r.event, c.event) << c.line;
    EXPECT_EQ(r.message, c.message) << c.line;
    EXPECT_EQ(r.raw, c.line);
  }
}

TEST(SystemLogLine, EventIsCutWithoutSplittingACharacter) {
  const std::string plain(100, 'x');
  EXPECT_EQ(parse_system_log_line(1, plain).event, std::string(72, 'x'));
  // "é" is two bytes and would straddle byte 72.
  const std::string accented = std::string(71, 'x') + "\xC3\xA9" + "tail";
  EXPECT_EQ(parse_system_log_line(1, accented).event, std::string(71, 'x'));
}

TEST(SystemLogLine, RecordJsonMembersInOrder) {
  EXPECT_EQ(
      json::to_json(parse_system_log_line(3, "[x] boot")),
      R"({"line_number":3,"timestamp":"x","level":"info","area":"general","event":"boot","message":"boot","raw":"[x] boot"})");
}

TEST(SystemLogFile, LinesAndOverview) {
  veydrin::testing::TempDir dir;
  struct Case {
    std::string content;
    std::vector<std::string> raws;
    std::uint64_t errors;
  } cases[] = {
      {"", {}, 0},
      {"\n", {""}, 0},
      {"a\r\nb error\r\n", {"a", "b error"}, 1},
      {"a\n\nlast without break", {"a", "", "last without break"}, 0},
      {"keep\rinner\n", {"keep\rinner"}, 0},
  };
  for (const auto& c : cases) {
    const auto path = dir / "vdn.log";
    write_file(path, c.content);
    const auto response = shell::build_system_log_response(path);
    std::vector<std::string> raws;
    for (const auto& r : response.records) raws.push_back(r.raw);
    EXPECT_EQ(raws, c.raws) << c.content;
    for (std::size_t i = 0; i < response.records.size(); ++i) EXPECT_EQ(response.records[i].line_number, i + 1);
    EXPECT_TRUE(response.overview.exists);
    EXPECT_EQ(response.overview.size_bytes, c.content.size());
    EXPECT_TRUE(response.overview.updated_at.has_value());
    EXPECT_EQ(response.overview.total_lines, c.raws.size());
    EXPECT_EQ(response.overview.error_lines, c.errors);
  }
}

TEST(SystemLogFile, MissingFileIsNoError) {
  veydrin::testing::TempDir dir;
  const auto response = shell::build_system_log_response(dir / "absent.log");
  EXPECT_EQ(json::to_json(response),
            R"({"overview":{"path":")" + (dir / "absent.log").string() +
                R"(","exists":false,"size_bytes":0,"updated_at":null,"total_lines":0,"error_lines":0},"records":[]})");
}

TEST(SystemLogFile, InvalidBytesAreReadLossily) {
  veydrin::testing::TempDir dir;
  write_file(dir / "bad.log", "fine\n\xff\xfe broken\ncaf\xC3\xA9 failed\n");
  const auto response = shell::build_system_log_response(dir / "bad.log");
  ASSERT_EQ(response.records.size(), 3u);
  EXPECT_EQ(response.records[1].message, "\xEF\xBF\xBD\xEF\xBF\xBD broken");
  EXPECT_EQ(response.records[2].message, "caf\xC3\xA9 failed");
  EXPECT_EQ(response.overview.error_lines, 1u);
  EXPECT_THROW(shell::build_system_log_response(dir.path()), std::runtime_error);  // a folder
}

TEST(SystemLogFile, OnlyTheEndOfALongFileIsRead) {
  veydrin::testing::TempDir dir;
  std::string content;
  for (int i = 1; i <= 1000; ++i) content += "line " + std::to_string(i) + (i % 10 == 0 ? " error" : "") + "\n";
  write_file(dir / "vdn.log", content);
  // Invalid bytes before the window do not matter: they are never read.
  write_file(dir / "long.log", "\xff\xff\n" + content);

  for (const char* name : {"vdn.log", "long.log"}) {
    const auto response = shell::build_system_log_response(dir / name, 100);
    ASSERT_FALSE(response.records.empty());
    EXPECT_LE(response.records.size(), 100u / 8);
    EXPECT_EQ(response.records.back().raw, "line 1000 error");
    EXPECT_EQ(response.records.front().line_number, 1u);
    // The window starts at a whole line.
    EXPECT_TRUE(response.records.front().raw.starts_with("line "));
    EXPECT_EQ(response.overview.total_lines, response.records.size());
    EXPECT_EQ(response.overview.size_bytes, std::filesystem::file_size(dir / name));
  }
  // A window that starts exactly at a line start keeps that line.
  write_file(dir / "exact.log", "first\nsecond\n");
  const auto exact = shell::build_system_log_response(dir / "exact.log", 7);
  ASSERT_EQ(exact.records.size(), 1u);
  EXPECT_EQ(exact.records[0].raw, "second");
}

TEST(SystemLogCommands, OpenFileAndFolder) {
  veydrin::testing::ShellTestEnv test;
  const auto log_path = test / "logs" / "sub" / "vdn.log";
  env::process_environment().set("VDN_LOG_PATH", log_path.string());
  const auto opener = test / "opener.sh";
  write_file(opener, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$0.log\"\n");
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  platform::override_opener_program(opener.string());
  base::Runtime runtime{1, 1};
  base::AppHandle app{runtime};

  try {
    shell::open_system_log_file_body(app);
    FAIL() << "a missing log was opened";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "System log file does not exist yet.");
  }
  shell::open_system_log_location_body(app);  // the folder is made first
  EXPECT_TRUE(std::filesystem::is_directory(log_path.parent_path()));
  write_file(log_path, "x\n");
  shell::open_system_log_file_body(app);
  const std::string expected_a = log_path.parent_path().string() + "\n" + log_path.string() + "\n";
  const std::string expected_b = log_path.string() + "\n" + log_path.parent_path().string() + "\n";
  std::string seen;
  for (int i = 0; i < 200 && seen.size() < expected_a.size(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    seen = veydrin::testing::read_text(test / "opener.sh.log");
  }
  EXPECT_TRUE(seen == expected_a || seen == expected_b) << seen;
  platform::override_opener_program(std::nullopt);
}

}  // namespace
