#include "app/shell/export_files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <fstream>
#include <thread>

#include "app/shell/external_links.h"
#include "core/net/crypto.h"
#include "platform/opener.h"
#include "tests/app/shell/shell_test_env.h"

namespace {

using namespace veydrin;

std::string error_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "<no error>";
}

TEST(ExportName, CleaningAndCollisions) {
  struct Case {
    std::string proposed, cleaned, first_collision;
  } cases[] = {
      {"costs:2024/q3?.csv", "costs_2024_q3_.csv", "costs_2024_q3_ (1).csv"},
      {"  report.csv  ", "report.csv", "report (1).csv"},
      {"README", "README", "README (1)"},
      {"archive.tar.gz", "archive.tar.gz", "archive.tar (1).gz"},
      {"...hidden.txt", "hidden.txt", "hidden (1).txt"},
      {"trailing.", "trailing.", "trailing (1)"},
      {"Résumé (final), 'v2'.pdf", "Rsum final v2.pdf", "Rsum final v2 (1).pdf"},
      {"a \xF0\x9F\x98\x80 b.json", "a  b.json", "a  b (1).json"},
      {"\xC3\xA9\xC3\xA8", "export.bin", "export (1).bin"},
      {"\xE6\x8A\xA5\xE5\x91\x8A.csv", "export.csv", "export (1).csv"},
      {"...csv", "export.csv", "export (1).csv"},
      {" . . ", "export.bin", "export (1).bin"},
      {"../../etc/passwd", "_.._etc_passwd", "_. (1)._etc_passwd"},
      {"a\\b|c<d>e\"f*g", "a_b_c_d_e_f_g", "a_b_c_d_e_f_g (1)"},
  };
  for (const auto& c : cases) {
    const std::string cleaned = shell::clean_export_file_name(c.proposed);
    EXPECT_EQ(cleaned, c.cleaned) << c.proposed;
    EXPECT_EQ(shell::export_collision_name(cleaned, 1), c.first_collision) << c.proposed;
  }
}

TEST(ExportBase64, StrictStandardThenUrlSafe) {
  struct Case {
    std::string text;
    std::optional<std::string> decoded;  // nothing: refused
  } cases[] = {
      {"aGVsbG8=", "hello"},        {"aGk=", "hi"},         {"+/+/", "\xfb\xff\xbf"}, {"-_-_", "\xfb\xff\xbf"},
      {"aGVsbG8", std::nullopt},                                                     // padding missing
      {"aGVs\nbG8=", std::nullopt},                                                  // a line break inside
      {"aGVsbG9=", std::nullopt},                                                    // stray bits in the last symbol
      {"aGk==", std::nullopt},                                                       // too much padding
      {"a===", std::nullopt},       {"aG=k", std::nullopt}, {"+/-_", std::nullopt},  // alphabets mixed
      {"aGVsbG8=!", std::nullopt},
  };
  for (const auto& c : cases) {
    if (c.decoded) {
      EXPECT_EQ(shell::decode_export_base64(c.text), *c.decoded) << c.text;
    } else {
      const std::string error = error_of([&] { shell::decode_export_base64(c.text); });
      EXPECT_TRUE(error.starts_with("Failed to decode export content: ")) << c.text << " -> " << error;
    }
  }
  EXPECT_EQ(error_of([] { shell::decode_export_base64("ab$="); }),
            "Failed to decode export content: Invalid symbol 36, offset 2.");
}

class ExportCommands : public ::testing::Test {
 protected:
  ExportCommands() {
    opener_ = test_ / "opener.sh";
    std::ofstream(opener_) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$0.log\"\n";
    std::filesystem::permissions(opener_, std::filesystem::perms::owner_all);
    platform::override_opener_program(opener_.string());
  }
  ~ExportCommands() override { platform::override_opener_program(std::nullopt); }

  std::string opened(std::size_t lines) {
    std::string seen;
    for (int i = 0; i < 200; ++i) {
      seen = veydrin::testing::read_text(opener_.string() + ".log");
      if (std::count(seen.begin(), seen.end(), '\n') >= static_cast<long>(lines)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return seen;
  }

  veydrin::testing::ShellTestEnv test_;
  std::filesystem::path opener_;
  base::Runtime runtime_{1, 1};
  base::AppHandle app_{runtime_};
};

TEST_F(ExportCommands, SavesUnderFreeNamesWithoutReplacing) {
  const auto downloads = platform::known_folders().downloads;
  const std::string data = net::base64("a,b\n1,2\n");
  const auto first = shell::save_export_file_body(app_, "report.csv", "  " + data + "\n", std::nullopt);
  EXPECT_EQ(first, (downloads / "report.csv").string());
  std::filesystem::create_directory(downloads / "report (2).csv");  // a folder also takes the name
  EXPECT_EQ(shell::save_export_file_body(app_, "report.csv", data, false), (downloads / "report (1).csv").string());
  EXPECT_EQ(shell::save_export_file_body(app_, "report.csv", data, false), (downloads / "report (3).csv").string());
  EXPECT_EQ(veydrin::testing::read_text(first), "a,b\n1,2\n");
  // A link under the name is never written through.
  std::filesystem::create_symlink(test_ / "elsewhere.txt", downloads / "note.txt");
  EXPECT_EQ(shell::save_export_file_body(app_, "note.txt", data, false), (downloads / "note (1).txt").string());
  EXPECT_FALSE(std::filesystem::exists(test_ / "elsewhere.txt"));
  // No temporary file is left behind.
  for (const auto& entry : std::filesystem::directory_iterator(downloads))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".vdn-export")) << entry.path();
}

std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  return names;
}

TEST_F(ExportCommands, FilesHonourTheUmask) {
  for (const mode_t mask : {022, 077}) {
    const mode_t before = ::umask(mask);
    const auto path = shell::save_export_file_body(app_, "modes.csv", net::base64("x"), false);
    ::umask(before);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask) << std::oct << mask;
  }
}

TEST_F(ExportCommands, AFailedWriteLeavesNothingBehind) {
  const auto downloads = platform::known_folders().downloads;
  std::filesystem::create_directories(downloads);
  // A file size limit stands in for a full disk: the write stops part way with EFBIG.
  const auto previous_signal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit previous{};
  ::getrlimit(RLIMIT_FSIZE, &previous);
  rlimit small = previous;
  small.rlim_cur = 16 << 10;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string error =
      error_of([&] { shell::save_export_file_body(app_, "big.csv", net::base64(std::string(256 << 10, 'x')), false); });
  ::setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previous_signal);
  EXPECT_EQ(error, "Failed to save export file: File too large");
  EXPECT_TRUE(names_in(downloads).empty()) << names_in(downloads).front();
}

TEST_F(ExportCommands, LastResortNameAfterAllCollisions) {
  const auto downloads = platform::known_folders().downloads;
  std::filesystem::create_directories(downloads);
  std::ofstream(downloads / "big.csv") << "x";
  for (int n = 1; n <= 9999; ++n) std::ofstream(downloads / ("big (" + std::to_string(n) + ").csv")) << "x";
  const auto path = shell::save_export_file_body(app_, "big.csv", net::base64("data"), false);
  const auto name = std::filesystem::path(path).filename().string();
  EXPECT_TRUE(name.starts_with("big_")) << name;
  EXPECT_TRUE(name.ends_with(".bin")) << name;
  EXPECT_EQ(veydrin::testing::read_text(path), "data");
}

TEST_F(ExportCommands, FailuresAndFallbackFolders) {
  EXPECT_EQ(error_of([&] { shell::save_export_file_body(app_, "a.txt", " \n ", false); }), "Export content is empty.");
  EXPECT_EQ(error_of([&] {
              shell::save_export_file_body(app_, "a.txt", "aGVsbG8", false);
            }).rfind("Failed to decode export content: ", 0),
            0u);
  auto folders = platform::known_folders();
  folders.downloads.clear();
  platform::override_known_folders(folders);
  EXPECT_EQ(std::filesystem::path(shell::save_export_file_body(app_, "a.txt", net::base64("x"), false)).parent_path(),
            folders.documents);
  std::ofstream(test_ / "plainfile") << "x";
  folders.documents = test_ / "plainfile" / "sub";
  platform::override_known_folders(folders);
  EXPECT_TRUE(error_of([&] {
                shell::save_export_file_body(app_, "a.txt", net::base64("x"), false);
              }).starts_with("Failed to prepare export directory: "));
}

TEST_F(ExportCommands, OpensDocumentsOnlyAndReveals) {
  const auto pdf = shell::save_export_file_body(app_, "costs.pdf", net::base64("%PDF"), true);
  const auto script = shell::save_export_file_body(app_, "run.sh", net::base64("#!/bin/sh\n"), true);
  const auto desktop = shell::save_export_file_body(app_, "x.desktop", net::base64("[Desktop Entry]"), true);
  EXPECT_TRUE(std::filesystem::exists(script));
  EXPECT_TRUE(std::filesystem::exists(desktop));
  EXPECT_EQ(opened(1), pdf + "\n");  // the script and launcher were saved, not opened

  EXPECT_EQ(error_of([&] { shell::reveal_export_file_body(app_, "   "); }), "Export path is empty.");
  EXPECT_EQ(error_of([&] { shell::reveal_export_file_body(app_, (test_ / "gone.pdf").string()); }),
            "Export file no longer exists.");
  shell::reveal_export_file_body(app_, "  " + pdf + "  ");
  EXPECT_EQ(opened(2), pdf + "\n" + std::filesystem::path(pdf).parent_path().string() + "\n");
}

TEST_F(ExportCommands, ExternalLinks) {
  struct Case {
    std::string url;
    std::string error;  // empty: opened
  } cases[] = {
      {"  https://example.test/docs  ", ""},
      {"http://example.test", ""},
      {"   ", "URL is required."},
      {"HTTPS://example.test", "Only http/https URLs are allowed."},
      {"mailto:a@example.test", "Only http/https URLs are allowed."},
      {"file:///etc/passwd", "Only http/https URLs are allowed."},
      {"javascript:alert(1)", "Only http/https URLs are allowed."},
      {"-https://x", "Only http/https URLs are allowed."},
      {"https://", "Only http/https URLs are allowed."},
      {"https:///etc/passwd", "Only http/https URLs are allowed."},
      {"https://user:pw@example.test/", "Only http/https URLs are allowed."},
      {std::string("https://example.test/\0x", 23), "Only http/https URLs are allowed."},
      {"https://example.test/\r\nx", "Only http/https URLs are allowed."},
      {"https://example.test/a b", "Only http/https URLs are allowed."},
      {"https://example.test/a\xC2\xA0"
       "b",
       "Only http/https URLs are allowed."},
      {"https://example.test/\x1B[0m", "Only http/https URLs are allowed."},
  };
  for (const auto& c : cases) {
    const std::string error = error_of([&] { shell::open_external_url_body(app_, c.url); });
    EXPECT_EQ(error, c.error.empty() ? "<no error>" : c.error) << c.url;
  }
  const std::string seen = opened(2);
  EXPECT_NE(seen.find("https://example.test/docs\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("http://example.test\n"), std::string::npos) << seen;
}

}  // namespace
