#include "platform/secret_protector.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"

namespace veydrin::platform {
namespace {

TEST(SecretProtector, RoundTripsAndHidesThePlainText) {
  SecretProtector protector(SecretProtector::Key{1});
  for (std::string plain :
       {std::string(), std::string("a"), std::string("{\"secret_key\":\"s3cr3t\"}"), std::string(1000, 'x')}) {
    std::string stored = protector.protect(plain);
    EXPECT_TRUE(SecretProtector::is_protected(stored));
    EXPECT_EQ(stored.find("s3cr3t"), std::string::npos);
    EXPECT_EQ(protector.reveal(stored), plain);
    EXPECT_NE(protector.protect(plain), stored) << "a fresh nonce each time";
  }
}

TEST(SecretProtector, PlainLegacyValuesReadUnchanged) {
  SecretProtector protector(SecretProtector::Key{1});
  EXPECT_EQ(protector.reveal("legacy-token"), "legacy-token");
  EXPECT_EQ(protector.reveal(""), "");
}

TEST(SecretProtector, WrongKeyOrTamperedValueFails) {
  SecretProtector mine(SecretProtector::Key{1});
  SecretProtector other(SecretProtector::Key{2});
  std::string stored = mine.protect("secret");
  EXPECT_THROW(other.reveal(stored), SecretError);
  std::string tampered = stored;
  // A character in the middle: every one of its bits lands in the nonce, cipher text or tag.
  tampered[20] = tampered[20] == 'A' ? 'B' : 'A';
  EXPECT_THROW(mine.reveal(tampered), SecretError);
  EXPECT_THROW(mine.reveal("vdnsec1:abc"), SecretError);
}

TEST(SecretProtector, KeyFileIsPrivateAndShared) {
  veydrin::testing::TempDir dir;
  auto key_file = dir / SecretProtector::key_file_name;
  std::vector<std::string> stored(4);
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&, i] { stored[i] = SecretProtector::from_key_file(key_file).protect("p"); });
  for (auto& t : threads) t.join();
  struct stat info {};
  ASSERT_EQ(::stat(key_file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(info.st_size, 32);
  SecretProtector again = SecretProtector::from_key_file(key_file);
  for (const auto& s : stored) EXPECT_EQ(again.reveal(s), "p");
}

TEST(SecretProtector, DamagedKeyFileIsReportedNotReplaced) {
  veydrin::testing::TempDir dir;
  auto key_file = dir / SecretProtector::key_file_name;
  {
    std::FILE* f = std::fopen(key_file.c_str(), "w");
    std::fputs("short", f);
    std::fclose(f);
  }
  EXPECT_THROW(SecretProtector::from_key_file(key_file), SecretError);
  EXPECT_EQ(std::filesystem::file_size(key_file), 5u);
}

}  // namespace
}  // namespace veydrin::platform
