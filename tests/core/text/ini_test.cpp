#include "core/text/ini.h"

#include <gtest/gtest.h>

namespace veydrin::text {
namespace {

// Comments, a nested block, an sso-session, raw backslashes and quotes, odd spacing.
constexpr std::string_view kFixture =
    "# top comment\n"
    "[default]\n"
    "region = eu-west-1\n"
    "s3 =\n"
    "    max_concurrent_requests = 20\n"
    "\n"
    "    addressing_style = path\n"
    "; about dev\n"
    "[profile dev]\n"
    "  AWS_Secret_Access_Key=a\\b\\\\c\n"
    "  quoted = \"kept\" 'as is'\n"
    "output: json\n"
    "\n"
    "[sso-session corp]\n"
    "sso_start_url = https://corp.example.invalid/start\n"
    "[profile dev]\n"
    "region = second-section\n";

TEST(Ini, ReadsValuesRawAsTheAwsToolsDo) {
  auto doc = parse_ini(kFixture);
  ASSERT_EQ(doc.sections.size(), 4u);
  const auto& def = doc.sections[0];
  EXPECT_EQ(*def.get("region"), "eu-west-1");
  EXPECT_EQ(*def.get("s3"), "\nmax_concurrent_requests = 20\n\naddressing_style = path");
  const auto* dev = doc.find("profile dev");
  EXPECT_EQ(*dev->get("aws_secret_access_key"), "a\\b\\\\c");  // keys in lower case, values raw
  EXPECT_EQ(*dev->get("quoted"), "\"kept\" 'as is'");
  EXPECT_EQ(*dev->get("output"), "json");
  EXPECT_TRUE(doc.find("sso-session corp")->has_any({"x", "sso_start_url"}));
  EXPECT_EQ(doc.sections[3].name, "profile dev");  // repeated names stay; find() takes the first
}

TEST(Ini, RefusesWhatTheAwsToolsRefuse) {
  for (const char* text :
       {"key = before any section\n", "[s]\nno separator\n", "[s]\n= no key\n", "[open\n", "[s]\nk = \xff\n"})
    EXPECT_THROW(parse_ini(text), IniError) << text;
  EXPECT_EQ(parse_ini("[s]\n[a=b\n").sections[0].entries[0].key, "[a");
}

TEST(Ini, SettingChangesOnlyTheTargetSection) {
  std::string text(kFixture);
  // Replace a key (keeping its indentation), add one after the last entry, before the
  // comment that belongs to the next section.
  auto out = set_ini_values(text, "profile dev", {{"aws_secret_access_key", "new\\secret"}, {"region", "us-west-2"}});
  EXPECT_EQ(out.substr(0, text.find("[profile dev]")), text.substr(0, text.find("[profile dev]")));
  EXPECT_NE(out.find("[profile dev]\n  aws_secret_access_key = new\\secret\n  quoted = \"kept\" 'as is'\n"
                     "output: json\nregion = us-west-2\n\n[sso-session corp]"),
            std::string::npos);
  EXPECT_TRUE(out.ends_with("[profile dev]\nregion = second-section\n"));
  EXPECT_EQ(*parse_ini(out).find("profile dev")->get("aws_secret_access_key"), "new\\secret");

  // Replacing a nested block's key replaces its indented lines with it.
  auto flat = set_ini_values(text, "default", {{"s3", "none"}});
  EXPECT_NE(flat.find("[default]\nregion = eu-west-1\ns3 = none\n; about dev\n"), std::string::npos);

  // A new section goes to the end; a missing final line break is added first.
  EXPECT_EQ(set_ini_values("[a]\nk = v", "b", {{"x", "1"}}), "[a]\nk = v\n\n[b]\nx = 1\n");
  EXPECT_EQ(set_ini_values("", "b", {{"x", "1"}}), "[b]\nx = 1\n");
  EXPECT_EQ(set_ini_values("[a]\r\nk = v\r\n", "a", {{"y", "2"}}), "[a]\r\nk = v\r\ny = 2\r\n");
  EXPECT_THROW(set_ini_values("[a\n", "a", {{"y", "2"}}), IniError);
}

TEST(Ini, RemovingKeepsEveryOtherByte) {
  std::string text(kFixture);
  auto out = remove_ini_section(text, "profile dev");
  EXPECT_EQ(out,
            "# top comment\n[default]\nregion = eu-west-1\ns3 =\n    max_concurrent_requests = 20\n\n"
            "    addressing_style = path\n; about dev\n"
            "[sso-session corp]\nsso_start_url = https://corp.example.invalid/start\n");
  EXPECT_EQ(remove_ini_section(text, "absent"), text);
  EXPECT_EQ(remove_ini_section("[a]\nk = v\n\n[b]\nx = 1\n", "a"), "[b]\nx = 1\n");
}

TEST(Ini, RefusesAnEditThatWouldChangeAnotherSection) {
  // "  [c]" is a section only because the entry above it is indented deeper.
  std::string text = "[a]\nk = v\n[b]\n    y = 1\n  [c]\nz = 2\n";
  ASSERT_EQ(parse_ini(text).sections.size(), 3u);
  EXPECT_THROW(remove_ini_section(text, "b"), IniError);
}

}  // namespace
}  // namespace veydrin::text
