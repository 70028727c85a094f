// The platform layer as the shell uses it: permissions, known folders, the opener and the web
// view's start-up preparation.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <thread>

#include "app/accounts/connection_check.h"
#include "app/accounts/proxy_settings.h"
#include "app/base/store_access.h"
#include "app/shell/external_links.h"
#include "core/env/environment.h"
#include "platform/known_folders.h"
#include "platform/opener.h"
#include "platform/permissions.h"
#include "platform/web_window.h"
#include "platform/webview_loader.h"
#include "tests/app/shell/shell_test_env.h"
#include "tests/support/fake_aws.h"
#include "tests/support/fake_proxy.h"
#include "tests/support/product_figures.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace veydrin;
using veydrin::testing::read_text;
using veydrin::testing::TempDir;

TEST(Permissions, MainWindowSet) {
  const auto& set = platform::main_window_permissions();
  EXPECT_EQ(set.allowed().size(), veydrin::testing::figures::kMainWindowOperations);
  for (const char* op : {"app.version", "event.listen", "event.unlisten", "event.emit", "window.title"}) {
    EXPECT_TRUE(set.allows("main", true, op)) << op;
  }
  // Changing, moving, closing or creating windows and web views is not granted.
  for (const char* op : {"window.set_title", "window.close", "window.hide", "window.set_size", "window.create",
                         "webview.create", "window.set_theme", "get_setting", ""}) {
    EXPECT_FALSE(set.allows("main", true, op)) << op;
  }
  EXPECT_FALSE(set.allows("main", false, "app.version"));  // another origin
  EXPECT_FALSE(set.allows("other", true, "app.version"));  // another window
  EXPECT_EQ(platform::acl_refusal("window.set_title"), "Command window.set_title not allowed by ACL");
}

TEST(Bridge, JavaScriptStringLiteral) {
  EXPECT_EQ(platform::js_string_literal("a\"b\\c\n</script>\xE2\x80\xA8"), R"("a\"b\\c\u000a</script>\u2028")");
  EXPECT_EQ(platform::js_string_literal("x\xff"), "\"x\xEF\xBF\xBD\"");
}

TEST(DesktopLocale, TextFollowsTheDesktopAndNumbersStayC) {
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "skipped: the de_DE.UTF-8 locale is not installed";
  std::setlocale(LC_ALL, "C");
  const char* before = std::getenv("LC_ALL");
  std::string saved = before ? before : "";
  ::setenv("LC_ALL", "de_DE.UTF-8", 1);
  platform::use_desktop_locale();
  EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "de_DE.UTF-8");
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  char text[16];
  std::snprintf(text, sizeof text, "%.1f", 1.5);
  EXPECT_STREQ(text, "1.5");
  before ? ::setenv("LC_ALL", saved.c_str(), 1) : ::unsetenv("LC_ALL");
  std::setlocale(LC_ALL, "C");
}

TEST(KnownFolders, XdgResolution) {
  TempDir dir;
  fs::create_directories(dir / "cfg");
  std::ofstream(dir / "cfg" / "user-dirs.dirs") << "# comment\nXDG_DOWNLOAD_DIR=\"$HOME/Telechargements\"\n"
                                                << "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n";
  std::map<std::string, std::string> vars = {{"HOME", "/home/u"},
                                             {"XDG_CONFIG_HOME", (dir / "cfg").string()},
                                             {"XDG_DATA_HOME", "relative/ignored"},
                                             {"TMPDIR", "/var/tmp"}};
  auto lookup = [&](std::string_view name) -> std::optional<std::string> {
    auto it = vars.find(std::string(name));
    return it == vars.end() ? std::nullopt : std::optional(it->second);
  };
  auto f = platform::resolve_known_folders(lookup);
  EXPECT_EQ(f.home, "/home/u");
  EXPECT_EQ(f.config, dir / "cfg");
  EXPECT_EQ(f.data, "/home/u/.local/share");
  EXPECT_EQ(f.downloads, "/home/u/Telechargements");
  EXPECT_EQ(f.documents, "/srv/docs");
  EXPECT_EQ(f.temp, "/var/tmp");
  vars["XDG_DOWNLOAD_DIR"] = "/dl";
  vars.erase("XDG_CONFIG_HOME");
  vars.erase("TMPDIR");
  f = platform::resolve_known_folders(lookup);
  EXPECT_EQ(f.downloads, "/dl");
  EXPECT_EQ(f.documents, "/home/u/Documents");
  EXPECT_EQ(f.temp, "/tmp");
}

TEST(KnownFolders, OverrideAndAppData) {
  veydrin::testing::ShellTestEnv test;
  EXPECT_EQ(platform::app_data_dir(), test / "home" / ".local" / "share" / "com.vey-drin.app");
  auto dir = platform::private_temp_dir(test / "tmp");
  ASSERT_TRUE(dir);
  struct stat st {};
  ASSERT_EQ(::stat(dir->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ::chmod(dir->c_str(), 0777);
  ASSERT_TRUE(platform::private_temp_dir(test / "tmp"));
  ASSERT_EQ(::stat(dir->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

std::string wait_for_file(const fs::path& path) {
  for (int i = 0; i < 500 && !fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return read_text(path);
}

TEST(Opener, ArgumentVectorWithoutShell) {
  TempDir dir;
  const fs::path script = dir / "fake-open";
  const fs::path out = dir / "args.txt";
  std::ofstream(script) << "#!/bin/sh\nprintf '%s|' \"$@\" > '" << out.string() << ".tmp'\nmv '" << out.string()
                        << ".tmp' '" << out.string() << "'\n";
  fs::permissions(script, fs::perms::owner_all);
  platform::override_opener_program(script.string());
  const std::string tricky = "https://example.invalid/a b;$(touch " + (dir / "pwned").string() + ")";
  EXPECT_FALSE(platform::open_with_desktop(tricky, {"PATH=/usr/bin:/bin"}));
  EXPECT_EQ(wait_for_file(out), tricky + "|");
  EXPECT_FALSE(fs::exists(dir / "pwned"));
  EXPECT_TRUE(platform::open_with_desktop("--help", {}));
  EXPECT_TRUE(platform::open_with_desktop("", {}));
  platform::override_opener_program((dir / "missing").string());
  EXPECT_TRUE(platform::open_with_desktop("x", {}));
  platform::override_opener_program(std::nullopt);
}

// A connection test holds AWS keys and a proxy password in the environment overlay while the
// user opens a link: the opener (and the browser it starts) must see none of them, nor the
// secrets the program itself started with.
TEST(ChildProcesses, NeverSeeTheSecretsOfTheProgram) {
  veydrin::testing::ShellTestEnv test;
  const fs::path bin = test / "bin";
  const fs::path seen = test / "opener-env.txt";
  fs::create_directories(bin);
  std::ofstream(bin / "xdg-open") << "#!/bin/sh\nenv > '" << seen.string() << ".tmp'\nmv '" << seen.string()
                                  << ".tmp' '" << seen.string() << "'\n";
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  const std::string saved_path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
  ::setenv("PATH", (bin.string() + ":" + saved_path).c_str(), 1);
  ::setenv("https_proxy", "http://startuser:start-proxy-pw@127.0.0.1:9", 1);
  ::setenv("NO_PROXY", "localhost", 1);
  ::setenv("AWS_SESSION_TOKEN", "start-session-token", 1);
  env::capture_process_environment();

  veydrin::testing::FakeProxy proxy(
      {veydrin::testing::FakeProxy::Kind::http, std::pair<std::string, std::string>{"u", "proxy-pw-77"}});
  const store::StorePool pool = base::open_store(test / "data" / "vdn_pro.db");
  const std::string profile = accounts::save_proxy_profile(
      pool, {std::nullopt, "office", "http", "127.0.0.1", proxy.port(), "u", "proxy-pw-77"});
  std::promise<void> arrived, release;
  auto released = release.get_future().share();
  veydrin::testing::FakeAws aws;
  aws.on_action("ec2", "DescribeRegions", [&](const veydrin::testing::FakeAwsCall&) {
    arrived.set_value();
    released.wait();
    return veydrin::testing::FakeResponse::text(200, "<DescribeRegionsResponse/>", "text/xml");
  });
  const std::string keys = std::string(R"({"key":")") + veydrin::testing::kFakeAwsAccessKey + R"(","secret":")" +
                           veydrin::testing::kFakeAwsSecretKey + R"(","region":"us-east-1"})";
  std::thread connection_test([&] {
    accounts::ConnectionTestOptions options;
    options.endpoints.set("aws", "ec2", aws.base_url());
    EXPECT_NO_THROW(accounts::test_connection(pool, env::process_environment(),
                                              {"aws", keys, std::nullopt, true, profile}, options));
  });
  arrived.get_future().wait();
  // The call in flight holds its secrets in the overlay...
  EXPECT_EQ(env::process_environment().get("AWS_SECRET_ACCESS_KEY"), veydrin::testing::kFakeAwsSecretKey);
  EXPECT_NE(env::process_environment().get("HTTPS_PROXY").value_or("").find("proxy-pw-77"), std::string::npos);
  base::Runtime runtime{1, 1};
  base::AppHandle app{runtime};
  shell::open_external_url_body(app, "https://example.test/");
  const std::string child = wait_for_file(seen);
  release.set_value();
  connection_test.join();

  // ...and the child gets none of them, but the rest of the environment it started with.
  EXPECT_THAT(child, ::testing::HasSubstr("PATH=" + bin.string() + ":"));
  EXPECT_THAT(child, ::testing::HasSubstr("NO_PROXY=localhost\n"));
  for (const std::string& secret :
       {std::string(veydrin::testing::kFakeAwsAccessKey), std::string(veydrin::testing::kFakeAwsSecretKey),
        std::string("proxy-pw-77"), std::string("start-proxy-pw"), std::string("start-session-token")})
    EXPECT_THAT(child, ::testing::Not(::testing::HasSubstr(secret)));

  ::setenv("PATH", saved_path.c_str(), 1);
  for (const char* name : {"https_proxy", "NO_PROXY", "AWS_SESSION_TOKEN"}) ::unsetenv(name);
  env::capture_process_environment();
}

TEST(ChildProcesses, SecretVariables) {
  struct Case {
    const char* name;
    const char* value;
    bool secret;
  } cases[] = {
      {"AWS_ACCESS_KEY_ID", "AKID", true},
      {"aws_secret_access_key", "s", true},
      {"AWS_SESSION_TOKEN", "t", true},
      {"AWS_SECURITY_TOKEN", "t", true},
      {"AWS_REGION", "eu-west-1", false},
      {"AWS_PROFILE", "team", false},
      {"HTTPS_PROXY", "http://u:p@h:1", true},
      {"all_proxy", "socks5h://u@h:1/", true},
      {"http_proxy", "u:p@h:3128", true},
      {"HTTP_PROXY", "http://h:3128/a@b", false},
      {"HTTPS_PROXY", "http://h:3128", false},
      {"NO_PROXY", "a@b", false},
      {"PATH", "/usr/bin", false},
  };
  for (const auto& c : cases) EXPECT_EQ(env::is_secret_variable(c.name, c.value), c.secret) << c.name << "=" << c.value;
}

// Changes of the real environment and the working folder, put back afterwards.
struct LoaderTest : ::testing::Test {
  TempDir dir;
  fs::path saved_cwd = fs::current_path();
  std::string saved_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  std::optional<std::string> saved_args;
  std::vector<std::string> lines;
  platform::LogLine log = [this](std::string_view line) { lines.emplace_back(line); };
  const std::array<unsigned char, 5> bytes{'M', 'Z', 1, 2, 3};
  platform::CarriedLoader loader{"WebView2Loader.dll", bytes};

  std::optional<std::string> saved_compositing;

  LoaderTest() {
    if (const char* a = std::getenv("WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS")) saved_args = a;
    if (const char* c = std::getenv("WEBKIT_DISABLE_COMPOSITING_MODE")) saved_compositing = c;
  }
  ~LoaderTest() override {
    fs::current_path(saved_cwd);
    ::setenv("PATH", saved_path.c_str(), 1);
    if (saved_args) {
      ::setenv("WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS", saved_args->c_str(), 1);
    } else {
      ::unsetenv("WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS");
    }
    if (saved_compositing) {
      ::setenv("WEBKIT_DISABLE_COMPOSITING_MODE", saved_compositing->c_str(), 1);
    } else {
      ::unsetenv("WEBKIT_DISABLE_COMPOSITING_MODE");
    }
  }
  std::string path_head() {
    std::string p = std::getenv("PATH");
    return p.substr(0, p.find(':'));
  }
};

TEST_F(LoaderTest, BrowserArguments) {
  const std::string fallback(platform::fallback_browser_arguments);
  struct Case {
    std::optional<std::string> before;
    std::string after;
    std::string line;
  } cases[] = {
      {std::nullopt, fallback, "set WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS=" + fallback},
      {"   ", fallback, "set WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS=" + fallback},
      {"  --lang=fr", "--lang=fr " + fallback, "extended WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS with fallback args"},
      {"--disable-gpu-compositing", "--disable-gpu-compositing", ""},
  };
  for (const auto& c : cases) {
    lines.clear();
    if (c.before) {
      ::setenv("WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS", c.before->c_str(), 1);
    } else {
      ::unsetenv("WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS");
    }
    platform::prepare_browser_arguments(log);
    EXPECT_EQ(std::getenv("WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS"), c.after);
    EXPECT_EQ(lines, c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line});
  }
}

// The web view draws without OpenGL compositing when the browser arguments turn the GPU off,
// unless the user set the variable.
TEST_F(LoaderTest, RenderingFollowsTheBrowserArguments) {
  struct Case {
    std::string arguments;
    std::optional<std::string> before;
    std::optional<std::string> after;
  } cases[] = {
      {std::string(platform::fallback_browser_arguments), std::nullopt, "1"},
      {"--lang=fr --disable-gpu-compositing", std::nullopt, "1"},
      {"--lang=fr --disable-software-rasterizer", std::nullopt, std::nullopt},
      {std::string(platform::fallback_browser_arguments), "0", "0"},
  };
  for (const auto& c : cases) {
    ::setenv("WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS", c.arguments.c_str(), 1);
    if (c.before) {
      ::setenv("WEBKIT_DISABLE_COMPOSITING_MODE", c.before->c_str(), 1);
    } else {
      ::unsetenv("WEBKIT_DISABLE_COMPOSITING_MODE");
    }
    platform::prepare_web_view_rendering();
    const char* after = std::getenv("WEBKIT_DISABLE_COMPOSITING_MODE");
    EXPECT_EQ(after ? std::optional<std::string>(after) : std::nullopt, c.after) << c.arguments;
  }
}

TEST_F(LoaderTest, CopyBesideTheProgram) {
  fs::create_directories(dir / "bin");
  std::ofstream(dir / "bin" / "WebView2Loader.dll") << "existing";
  EXPECT_EQ(platform::prepare_webview_loader(loader, dir / "bin" / "veydrin", log), dir / "bin");
  EXPECT_EQ(read_text(dir / "bin" / "WebView2Loader.dll"), "existing");
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(path_head(), (dir / "bin").string());
  EXPECT_EQ(fs::current_path(), dir / "bin");
}

TEST_F(LoaderTest, CopyInResourcesOnly) {
  fs::create_directories(dir / "bin" / "resources");
  std::ofstream(dir / "bin" / "resources" / "WebView2Loader.dll") << "x";
  EXPECT_EQ(platform::prepare_webview_loader(loader, dir / "bin" / "veydrin", log), dir / "bin" / "resources");
  EXPECT_EQ(path_head(), (dir / "bin" / "resources").string());
}

TEST_F(LoaderTest, CarriedCopyIsWrittenOut) {
  fs::create_directories(dir / "bin");
  EXPECT_EQ(platform::prepare_webview_loader(loader, dir / "bin" / "veydrin", log), dir / "bin");
  EXPECT_EQ(read_text(dir / "bin" / "WebView2Loader.dll"), std::string("MZ\1\2\3"));
  EXPECT_TRUE(lines.empty());
}

TEST_F(LoaderTest, UnwritableFolderLeavesPathAlone) {
  std::ofstream(dir / "blocker") << "a file";
  fs::create_directories(dir / "cwd");
  fs::current_path(dir / "cwd");
  const std::string before = std::getenv("PATH");
  EXPECT_FALSE(platform::prepare_webview_loader(loader, dir / "blocker" / "veydrin", log));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_THAT(lines[0],
              ::testing::StartsWith("failed to create WebView2Loader.dll in " + (dir / "blocker").string() + ": "));
  EXPECT_EQ(lines[1], "WebView2Loader.dll not found in candidate startup paths");
  EXPECT_EQ(std::getenv("PATH"), before);
}

}  // namespace
