#include "platform/asset_set.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace veydrin::testing {
const platform::AssetSet& fixture_assets();
}

namespace {

using veydrin::platform::serve_asset;
namespace fs = std::filesystem;

const fs::path fixture_dir = VEYDRIN_ASSET_FIXTURE_DIR;

std::string read_fixture(const fs::path& relative) {
  std::ifstream in(fixture_dir / relative, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(AssetSet, EveryFileRoundTripsThroughBrotli) {
  const auto& assets = veydrin::testing::fixture_assets();
  const auto keys = assets.keys();
  ASSERT_EQ(keys.size(), 8u);
  for (auto key : keys) {
    auto body = assets.get(key);
    ASSERT_TRUE(body) << key;
    EXPECT_EQ(*body, read_fixture(fs::path(std::string(key.substr(1))))) << key;
  }
  EXPECT_FALSE(assets.get("index.html"));  // keys are absolute
  EXPECT_FALSE(assets.get("/missing.js"));
}

TEST(AssetSet, ScriptHashesAreSha256OfEachScript) {
  const auto& assets = veydrin::testing::fixture_assets();
  std::vector<std::string> expected;
  for (auto name : {"assets/main-abc123.js", "assets/my file.js"}) {
    const std::string content = read_fixture(name);
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(content.data()), content.size(), digest);
    char b64[64] = {};
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(b64), digest, sizeof digest);
    expected.push_back("'sha256-" + std::string(b64) + "'");
  }
  const auto hashes = assets.hashes("/index.html");
  ASSERT_EQ(hashes.size(), 2u);
  for (std::size_t i = 0; i < hashes.size(); ++i) {
    EXPECT_EQ(hashes[i], expected[i]);
    EXPECT_EQ(hashes[i].size(), 53u);
  }
}

TEST(AssetServing, FallbacksAndContentTypes) {
  const auto& assets = veydrin::testing::fixture_assets();
  const std::string boot = read_fixture("index.html");
  struct Case {
    const char* path;
    std::string body;
    const char* type;
  } cases[] = {
      {"", boot, "text/html"},
      {"/", boot, "text/html"},
      {"/index.html", boot, "text/html"},
      {"/settings", boot, "text/html"},  // a screen path: the boot page
      {"/about", read_fixture("about.html"), "text/html"},
      {"/docs", read_fixture("docs/index.html"), "text/html"},
      {"/docs/", read_fixture("docs/index.html"), "text/html"},
      {"/assets/my%20file.js", read_fixture("assets/my file.js"), "text/javascript"},
      {"/assets/main-abc123.js", read_fixture("assets/main-abc123.js"), "text/javascript"},
      {"/assets/style-abc.css", read_fixture("assets/style-abc.css"), "text/css"},
      {"/assets/icon.svg", read_fixture("assets/icon.svg"), "image/svg+xml"},
      {"/assets/logo.png", read_fixture("assets/logo.png"), "image/png"},  // identified by its content
      // A missing icon is answered with the boot page, typed by the requested path.
      {"/favicon.ico", boot, "image/vnd.microsoft.icon"},
      {"/missing.json", boot, "application/json"},
      {"/assets/%ff.js", boot, "text/javascript"},
  };
  for (const auto& c : cases) {
    auto answer = serve_asset(assets, c.path);
    EXPECT_EQ(answer.status, 200) << c.path;
    EXPECT_EQ(answer.body, c.body) << c.path;
    EXPECT_EQ(answer.content_type, c.type) << c.path;
  }
}

TEST(AssetServing, NothingMatchingIsA500) {
  const veydrin::platform::AssetSet empty({}, {});
  std::vector<std::string> debug;
  auto answer = serve_asset(empty, "/x", [&](std::string_view line) { debug.emplace_back(line); });
  EXPECT_EQ(answer.status, 500);
  EXPECT_EQ(answer.content_type, "text/plain");
  EXPECT_FALSE(answer.body.empty());
  EXPECT_EQ(debug.size(), 3u);
}

TEST(AssetServing, ContentTypeByExtension) {
  using veydrin::platform::content_type_for_path;
  EXPECT_EQ(content_type_for_path("a.mjs"), "text/javascript");
  EXPECT_EQ(content_type_for_path("a.less"), "text/css");
  EXPECT_EQ(content_type_for_path("a.jsonld"), "application/ld+json");
  EXPECT_EQ(content_type_for_path("a.csv"), "text/csv");
  EXPECT_EQ(content_type_for_path("a.rtf"), "application/rtf");
  EXPECT_EQ(content_type_for_path("a.mp4"), "video/mp4");
  EXPECT_EQ(content_type_for_path("a.bin"), "application/octet-stream");
  EXPECT_EQ(content_type_for_path("a.txt"), "text/plain");
  EXPECT_EQ(content_type_for_path("settings"), "text/html");
  EXPECT_EQ(content_type_for_path("a.woff2"), "text/html");
}

TEST(AssetServing, PercentDecodingReplacesInvalidUtf8) {
  using veydrin::platform::percent_decode_lossy;
  EXPECT_EQ(percent_decode_lossy("a%20b"), "a b");
  EXPECT_EQ(percent_decode_lossy("%C3%A9"), "\xC3\xA9");
  EXPECT_EQ(percent_decode_lossy("%ff"), "\xEF\xBF\xBD");
  EXPECT_EQ(percent_decode_lossy("%2"), "%2");
  EXPECT_EQ(percent_decode_lossy("%zz"), "%zz");
}

}  // namespace
