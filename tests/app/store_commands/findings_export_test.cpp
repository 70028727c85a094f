// The results screen's CSV report as the back end writes it from the open view: the file the
// page's own exporter wrote for the same findings (tests/ui/csv_report_expected.csv, saved from
// the page before the report moved here), byte for byte, but for the time it was made.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/app/shell/shell_test_env.h"
#include "tests/app/store_commands/command_fixture.h"

namespace veydrin::store_commands::testing {
namespace {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

struct FindingsExportTest : CommandTest {
  veydrin::testing::ShellTestEnv folders;
};

TEST_F(FindingsExportTest, TheReportIsThePagesFileByteForByte) {
  create_store();
  ASSERT_TRUE(call("replace_scan_results", R"({"resources":)" + read_file(VEYDRIN_CSV_REPORT_FIXTURE) + "}").ok);
  const json::Value opened =
      answer("open_findings_view",
             R"({"filters":{"search":"","provider":"All","providerNames":[],"accountId":"","resourceType":"",)"
             R"("deleteOnly":false,"ownerId":"","orgUnitId":""},"page":0,"pageSize":1})");
  const std::string view = std::to_string(opened.at("view").get<std::int64_t>());
  // The page's file was made at this local time; the back end writes the time the page gives.
  const std::string expected = read_file(VEYDRIN_CSV_REPORT_EXPECTED);
  ASSERT_NE(expected.find("Generated At,2026-12-29 04:42\n"), std::string::npos);
  const json::Value saved = answer("export_findings_csv", R"({"view":)" + view +
                                                              R"(,"filename":"veydrin_report_2026-12-29.csv",)"
                                                              R"("generatedAt":"2026-12-29 04:42"})");
  const std::filesystem::path path = saved.get<std::string>();
  EXPECT_EQ(path.parent_path(), folders / "home" / "Downloads");
  EXPECT_EQ(path.filename(), "veydrin_report_2026-12-29.csv");
  EXPECT_EQ(read_file(path), expected);
  // A second export never replaces the first.
  const json::Value again = answer("export_findings_csv", R"({"view":)" + view +
                                                              R"(,"filename":"veydrin_report_2026-12-29.csv",)"
                                                              R"("generatedAt":"2026-12-29 04:42"})");
  EXPECT_EQ(std::filesystem::path(again.get<std::string>()).filename(), "veydrin_report_2026-12-29 (1).csv");
  // Nothing but the two files is left in the folder (no partial file).
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path.parent_path()), {}), 2);

  EXPECT_EQ(call("export_findings_csv", R"({"view":999999,"filename":"x.csv","generatedAt":""})"),
            refused("The findings view has closed; reload the scan results"));
}

}  // namespace
}  // namespace veydrin::store_commands::testing
