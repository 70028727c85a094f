// The row rules of the monitor: unique ids per provider and account, names, statuses, the JSON
// form, the order, the demonstration rows and the small rules of the collection run.
#include "app/monitor/monitor_rows.h"

#include <gtest/gtest.h>

#include <limits>

#include "app/monitor/collect_metrics.h"
#include "app/monitor/demo_metrics.h"
#include "app/monitor/monitor_commands.h"

namespace veydrin::monitor {
namespace {

MonitorMetric row(std::string id, std::string provider, std::optional<std::string> account = std::nullopt) {
  MonitorMetric out;
  out.id = std::move(id);
  out.provider = std::move(provider);
  out.region = "-";
  out.resource_type = "Volume";
  out.status = "finding";
  out.account_id = std::move(account);
  return out;
}

std::vector<std::string> ids(const MonitorRows& run) {
  std::vector<std::string> out;
  for (const auto& r : run.rows) out.push_back(r.id);
  return out;
}

TEST(MonitorRowsTest, RepeatedIdsGetTheNextFreeSuffixPerProviderAndAccount) {
  struct Case {
    const char* name;
    std::vector<MonitorMetric> pushed;
    std::vector<std::string> expected;
  } cases[] = {
      {"three of one key", {row("v", "AWS", "a"), row("v", "AWS", "a"), row("v", "AWS", "a")}, {"v", "v#2", "v#3"}},
      {"a taken suffix is passed over",
       {row("v", "AWS", "a"), row("v#2", "AWS", "a"), row("v", "AWS", "a")},
       {"v", "v#2", "v#3"}},
      {"other accounts and providers keep the id",
       {row("v", "AWS", "a"), row("v", "AWS", "b"), row("v", "Azure", "a"), row("v", "AWS")},
       {"v", "v", "v", "v"}},
      {"labels that normalise alike are one provider",
       {row("d", "Google Cloud (GCP)", "g"), row("d", "google cloud gcp", "g")},
       {"d", "d#2"}},
  };
  for (auto& c : cases) {
    MonitorRows run;
    for (auto& r : c.pushed) push_monitor_metric(r, run);
    EXPECT_EQ(ids(run), c.expected) << c.name;
  }
  MonitorRows run;
  push_monitor_metric(row("i-1", "AWS"), run);
  EXPECT_TRUE(run.used_keys.contains("aws::::i-1"));
}

TEST(MonitorRowsTest, NamesOfLiveAndLatestScanRows) {
  const std::string long_text(200, 'x');
  const std::string wide = std::string(119, 'a') + "\xC3\xA9\xC3\xA9";  // 121 characters, the last two two bytes each
  struct Case {
    std::string details;
    std::optional<std::string> live;
    std::optional<std::string> latest;
  } cases[] = {
      {"  Unattached \t disk\n 50 GB  ", "Unattached disk 50 GB", "  Unattached \t disk\n 50 GB  "},
      {long_text, std::string(120, 'x'), std::string(120, 'x')},
      {wide, std::string(119, 'a') + "\xC3\xA9", std::string(119, 'a') + "\xC3\xA9"},
      {" \t\n\u3000", std::nullopt, std::nullopt},
      {"a\u3000\u00A0b", "a b", "a\u3000\u00A0b"},  // Unicode white space counts
      {"", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(collapsed_name(c.details), c.live) << c.details;
    EXPECT_EQ(latest_scan_name(c.details), c.latest) << c.details;
  }
}

TEST(MonitorRowsTest, StatusFromAction) {
  struct Case {
    const char* action;
    const char* status;
  } cases[] = {{"DELETE", "waste_candidate"},
               {"delete", "waste_candidate"},
               {"Delete", "waste_candidate"},
               {" DELETE", "finding"},
               {"ARCHIVE", "archive_candidate"},
               {"rightsize", "rightsizing_candidate"},
               {"REVIEW", "finding"},
               {"", "finding"},
               {"DELETE ", "finding"}};
  for (const auto& c : cases) EXPECT_EQ(monitor_status_from_action(c.action), c.status) << c.action;
}

TEST(MonitorRowsTest, FindingsOfALiveCheckBecomeRows) {
  store::CloudProfile account{"acc-1", "gcp", "Main", "{}"};
  MonitorRows run;
  push_finding_metrics({{"d1", "whatever", "", "Persistent Disk", "Orphaned  Disk: d1", 40.0, "delete"},
                        {"d1", "whatever", " zone-a ", "Persistent Disk", "   ", 40.0, "REVIEW"}},
                       account, "Google Cloud (GCP)", 77, "gcp_live", run);
  ASSERT_EQ(run.rows.size(), 2u);
  EXPECT_EQ(run.rows[0], (MonitorMetric{.id = "d1",
                                        .provider = "Google Cloud (GCP)",
                                        .region = "-",
                                        .resource_type = "Persistent Disk",
                                        .name = "Orphaned Disk: d1",
                                        .status = "waste_candidate",
                                        .updated_at = 77,
                                        .source = "gcp_live",
                                        .account_id = "acc-1"}));
  EXPECT_EQ(run.rows[1].id, "d1#2");
  EXPECT_EQ(run.rows[1].region, " zone-a ");
  EXPECT_EQ(run.rows[1].name, std::nullopt);
  EXPECT_EQ(run.rows[1].status, "finding");

  MonitorRows empty;
  push_finding_metrics({}, account, "Google Cloud (GCP)", 77, "gcp_live", empty);
  EXPECT_TRUE(empty.rows.empty());
  EXPECT_TRUE(empty.used_keys.empty());
}

TEST(MonitorRowsTest, JsonFormHasTwelveKeysWithNulls) {
  MonitorMetric r = row("i-1", "AWS");
  r.cpu_utilization = std::numeric_limits<double>::quiet_NaN();
  r.network_in_mb = std::numeric_limits<double>::infinity();
  r.connections = 3;
  r.updated_at = 1700000000;
  EXPECT_EQ(json::to_json(r),
            R"({"id":"i-1","provider":"AWS","region":"-","resource_type":"Volume","name":null,"status":"finding",)"
            R"("cpu_utilization":null,"network_in_mb":null,"connections":3,"updated_at":1700000000,"source":null,)"
            R"("account_id":null})");
  r.cpu_utilization = 12.5;
  EXPECT_NE(json::to_json(r).find(R"("cpu_utilization":12.5,)"), std::string::npos);
}

TEST(MonitorRowsTest, SortIsStableInByteOrder) {
  std::vector<MonitorMetric> rows = {row("i-9", "AWS"), row("x", "Azure"), row("i-10", "AWS"),
                                     row("b", "AWS"),   row("B", "AWS"),   row("i-9", "AWS", "second")};
  rows[3].resource_type = "EC2 Instance";
  rows[4].resource_type = "EC2 Instance";
  sort_monitor_rows(rows);
  std::vector<std::string> order;
  for (const auto& r : rows)
    order.push_back(r.provider + "/" + r.resource_type + "/" + r.id + "/" + r.account_id.value_or(""));
  EXPECT_EQ(order, (std::vector<std::string>{"AWS/EC2 Instance/B/", "AWS/EC2 Instance/b/", "AWS/Volume/i-10/",
                                             "AWS/Volume/i-9/", "AWS/Volume/i-9/second", "Azure/Volume/x/"}));
}

TEST(MonitorRowsTest, CredentialCheckLimitIsClamped) {
  struct Case {
    std::optional<std::int64_t> timeout;
    std::int64_t seconds;
  } cases[] = {{3, 5}, {5, 5}, {6, 6}, {12, 12}, {29, 29}, {30, 30}, {100, 30}, {-4, 5}, {std::nullopt, 8}};
  for (const auto& c : cases)
    EXPECT_EQ(credential_check_limit(c.timeout).count(), c.seconds) << c.timeout.value_or(-999);
}

TEST(MonitorRowsTest, AwsWorkListFromProfilesAndArguments) {
  const std::vector<std::pair<std::string, std::string>> listed = {{"a", "eu-central-1"}, {"b", ""}};
  struct Case {
    std::vector<std::pair<std::string, std::string>> listed;
    std::optional<std::string> profile, region;
    std::vector<AwsWork> expected;
  } cases[] = {
      {{}, std::nullopt, std::nullopt, {}},
      {listed, std::nullopt, std::nullopt, {{"a", "eu-central-1"}, {"b", "us-east-1"}}},
      {listed, std::nullopt, "ap-south-1", {{"a", "ap-south-1"}, {"b", "ap-south-1"}}},
      {listed, "b", std::nullopt, {{"b", ""}}},
      {listed, "prod", std::nullopt, {{"prod", "us-east-1"}}},
      {listed, "prod", "eu-west-1", {{"prod", "eu-west-1"}}},
      {listed, "", std::nullopt, {{"", "us-east-1"}}},
      {{{"c", " \t"}}, std::nullopt, std::nullopt, {{"c", "us-east-1"}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(aws_work_list(c.listed, c.profile, c.region), c.expected)
        << c.profile.value_or("<none>") << " " << c.region.value_or("<none>");
}

TEST(MonitorRowsTest, DemonstrationRows) {
  auto first = generate_demo_metrics();
  EXPECT_EQ(first, generate_demo_metrics());
  ASSERT_EQ(first.size(), 13u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(first[i].resource_type, "Connected Account");
    EXPECT_FALSE(first[i].cpu_utilization || first[i].network_in_mb || first[i].connections);
  }
  EXPECT_EQ(first[4], (ResourceMetric{"i-0123456789abcdef0", "AWS", "us-west-2", "EC2", "legacy-worker", "running", 0.1,
                                      0.0, 0}));
  EXPECT_EQ(first[10].cpu_utilization, 0.0);
  EXPECT_EQ(first[12].id, "linode-vol-554433");

  auto rows = demo_monitor_rows(1234);
  ASSERT_EQ(rows.size(), 13u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].id, first[i].id);
    EXPECT_EQ(rows[i].connections, first[i].connections);
    EXPECT_EQ(rows[i].updated_at, 1234);
    EXPECT_EQ(rows[i].source, "demo");
    EXPECT_EQ(rows[i].account_id, std::nullopt);
  }
  EXPECT_EQ(json::to_json(rows[0]),
            R"({"id":"acct-aws-prod-main","provider":"AWS","region":"global","resource_type":"Connected Account",)"
            R"("name":"aws-prod-main","status":"configured","cpu_utilization":null,"network_in_mb":null,)"
            R"("connections":null,"updated_at":1234,"source":"demo","account_id":null})");
}

}  // namespace
}  // namespace veydrin::monitor
