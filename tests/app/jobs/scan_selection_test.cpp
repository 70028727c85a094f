#include "app/jobs/scan_selection.h"

#include <gtest/gtest.h>

namespace veydrin::jobs {
namespace {

using Names = std::vector<std::string>;

TEST(ScanSelection, AwsProfileNamesFromTheSelectionOrTheArgument) {
  struct Case {
    const char* what;
    Selection selection;
    std::optional<std::string> profile;
    Names names;
  } cases[] = {
      {"absent selection, named profile", std::nullopt, " dev ", {"dev"}},
      {"absent selection, blank profile", std::nullopt, " \t", {}},
      {"absent selection, no profile", std::nullopt, std::nullopt, {}},
      {"empty selection ignores the profile", Names{}, "dev", {}},
      {"duplicates kept, other ids dropped",
       Names{"aws_local:prod", "acct-1", "aws_local:prod"},
       "dev",
       {"prod", "prod"}},
      {"repeated prefix, bare prefix, capitals",
       Names{"aws_local:aws_local:x", "aws_local:", "AWS_LOCAL:y", "aws_local"},
       std::nullopt,
       {"x", ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(resolve_aws_profiles_to_scan(c.selection, c.profile), c.names) << c.what;
}

TEST(ScanSelection, CloudAccountsFilteredExactlyInTheirOwnOrder) {
  auto account = [](const char* id) { return store::CloudProfile{.id = id, .provider = "azure", .name = id}; };
  const std::vector<store::CloudProfile> all{account("a"), account("b"), account("c")};
  auto ids = [&](const Selection& selection) {
    Names out;
    for (const auto& p : filter_cloud_profiles_by_selection(all, selection)) out.push_back(p.id);
    return out;
  };
  EXPECT_EQ(ids(std::nullopt), (Names{"a", "b", "c"}));
  EXPECT_EQ(ids(Names{}), (Names{"a", "b", "c"}));
  EXPECT_EQ(ids(Names{"c", "a", "c", " b", "B", "aws_local:a"}), (Names{"a", "c"}));
  EXPECT_EQ(ids(Names{"zzz"}), Names{});
}

TEST(ScanSelection, LaterProfileOfTheSameNameWins) {
  auto map = build_aws_local_profile_map({{"dev", "eu-west-1", "K1", "S1", "access_key"},
                                          {"prod", "us-east-1", "K2", "S2", "profile"},
                                          {"dev", "ap-south-1", "K3", "S3", "sso"}});
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(map.at("dev"), (AwsLocalProfile{"ap-south-1", "K3", "S3"}));
}

TEST(ScanSelection, CompactErrorIsOneLineOf220Characters) {
  EXPECT_EQ(compact_scan_error("  one\t\ttwo \r\n  three\n"), "one two three");
  EXPECT_EQ(compact_scan_error(std::string(300, 'x')), std::string(220, 'x').append("..."));
  EXPECT_EQ(compact_scan_error(std::string(220, 'x')), std::string(220, 'x'));
  // Characters, not bytes: 221 two-byte letters are cut after 220 of them.
  std::string accents;
  for (int i = 0; i < 221; ++i) accents += "é";
  EXPECT_EQ(compact_scan_error(accents), accents.substr(0, 440) + "...");
}

TEST(ScanSelection, CredentialFailuresKeepSixAndSummariseThree) {
  CredentialFailures failures;
  EXPECT_EQ(failures.summary(), std::nullopt);
  for (int i = 1; i <= 3; ++i) failures.push("AWS (p" + std::to_string(i) + ")", "bad\nkey " + std::to_string(i));
  EXPECT_EQ(failures.summary(), "AWS (p1): bad key 1 | AWS (p2): bad key 2 | AWS (p3): bad key 3");
  for (int i = 4; i <= 7; ++i) failures.push("Azure (a" + std::to_string(i) + ")", "denied");
  EXPECT_EQ(failures.entries().size(), 6u);
  EXPECT_EQ(failures.entries().back(), "Azure (a6): denied");
  EXPECT_EQ(failures.summary(), "AWS (p1): bad key 1 | AWS (p2): bad key 2 | AWS (p3): bad key 3 | +3 more");
}

}  // namespace
}  // namespace veydrin::jobs
