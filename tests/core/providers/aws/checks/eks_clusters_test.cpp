#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "tests/core/providers/aws/checks/delete_advice_fixture.h"
#include "tests/core/providers/aws/scanner_fixture.h"
#include "tests/support/fake_aws_answers.h"

namespace veydrin::aws {
namespace {

using testing::FakeAws;
using testing::FakeAwsCall;
using testing::FakeResponse;

std::string tag(const std::string& key, const std::string& value) {
  return "<item><key>" + key + "</key><value>" + value + "</value></item>";
}
std::string cluster(const std::string& name) { return tag("eks:cluster-name", name); }
std::string group(const std::string& name) { return tag("eks:nodegroup-name", name); }

// CloudWatch's answer for one node: its datapoints, or a refusal.
struct Cpu {
  std::vector<double> points;
  bool refused = false;
};
Cpu peak(double v) { return {{v}}; }
const Cpu kNoData{};
const Cpu kZero = peak(0.0);
const Cpu kRefused{{}, true};

struct Node {
  std::string id;    // "" leaves the id out
  std::string type;  // "" leaves the type out
  std::string tags;  // tagSet items as XML
  Cpu cpu = kZero;
};

std::string instance_xml(const Node& n) {
  std::string xml = "<item>";
  if (!n.id.empty()) xml += "<instanceId>" + n.id + "</instanceId>";
  if (!n.type.empty()) xml += "<instanceType>" + n.type + "</instanceType>";
  return xml + "<tagSet>" + n.tags + "</tagSet></item>";
}

// Whether a listing request carries exactly these parameters (besides Action and Version), and
// the page token "page-2" when it asks for the second page.
bool exact_request(const FakeAwsCall& call, net::QueryParams expected) {
  if (param(call, "NextToken") == "page-2") expected.emplace_back("NextToken", "page-2");
  net::QueryParams got;
  for (const auto& p : call.params)
    if (p.first != "Action" && p.first != "Version") got.push_back(p);
  std::sort(got.begin(), got.end());
  std::sort(expected.begin(), expected.end());
  return got == expected;
}

// The node listing answers the first half of the nodes, then the rest on a second page. Any
// request without exactly the EKS node filters is refused.
void script_nodes(FakeAws& fake, const std::vector<Node>& nodes) {
  auto half = static_cast<std::ptrdiff_t>(nodes.size() / 2);
  std::vector<Node> first(nodes.begin(), nodes.begin() + half), second(nodes.begin() + half, nodes.end());
  fake.on_action("ec2", "DescribeInstances", [first, second](const FakeAwsCall& call) {
    if (!exact_request(call, {{"Filter.1.Name", "instance-state-name"},
                              {"Filter.1.Value.1", "running"},
                              {"Filter.2.Name", "tag-key"},
                              {"Filter.2.Value.1", "eks:cluster-name"}}))
      return FakeAws::error(400, "InvalidParameterValue", "unexpected filters", true);
    bool next = param(call, "NextToken") == "page-2";
    std::string xml = "<DescribeInstancesResponse><requestId>r</requestId><reservationSet>";
    for (const auto& n : next ? second : first)
      xml += "<item><instancesSet>" + instance_xml(n) + "</instancesSet></item>";
    xml += "</reservationSet>";
    if (!next) xml += "<nextToken>page-2</nextToken>";
    return FakeResponse::text(200, xml + "</DescribeInstancesResponse>");
  });
  std::map<std::string, Cpu> cpu;
  for (const auto& n : nodes) cpu[n.id] = n.cpu;
  fake.on_action("monitoring", "GetMetricStatistics", [cpu](const FakeAwsCall& call) {
    auto it = cpu.find(param(call, "Dimensions.member.1.Value"));
    if (it == cpu.end() || param(call, "Namespace") != "AWS/EC2" || param(call, "MetricName") != "CPUUtilization" ||
        param(call, "Dimensions.member.1.Name") != "InstanceId" || param(call, "Statistics.member.1") != "Maximum" ||
        param(call, "Period") != "86400")
      return FakeAws::error(400, "InvalidParameterCombination", "unexpected query");
    if (it->second.refused) return FakeAws::error(403, "AccessDenied", "no metrics");
    return FakeResponse::text(200, testing::metric_statistics_xml(it->second.points));
  });
}

// The answer of a status=available listing (volumes or interfaces) split over two pages.
void script_available(FakeAws& fake, const std::string& action, const std::string& set,
                      const std::vector<std::string>& items) {
  auto half = static_cast<std::ptrdiff_t>(items.size() / 2);
  std::vector<std::string> first(items.begin(), items.begin() + half), second(items.begin() + half, items.end());
  fake.on_action("ec2", action, [=](const FakeAwsCall& call) {
    if (!exact_request(call, {{"Filter.1.Name", "status"}, {"Filter.1.Value.1", "available"}}))
      return FakeAws::error(400, "InvalidParameterValue", "unexpected filters", true);
    bool next = param(call, "NextToken") == "page-2";
    return FakeResponse::text(200, testing::ec2_set_xml(action, set, next ? second : first, next ? "" : "page-2"));
  });
}

std::vector<WastedResource> sorted(std::vector<WastedResource> findings) {
  std::sort(findings.begin(), findings.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
  return findings;
}

WastedResource eks(std::string id, const char* type, std::string details, double cost, const char* action) {
  return {std::move(id), "AWS", "us-east-1", type, std::move(details), cost, action};
}

TEST(EksIdleNodes, ReportsNodesStrictlyUnderTheCpuThreshold) {
  FakeAws fake;
  script_quiet_companions(fake);
  script_nodes(fake, {
                         {"i-c", "c5.large", cluster("prod"), peak(1.99)},
                         {"i-at", "m5.large", cluster("prod"), peak(2.0)},
                         // blank first cluster tag: "unknown", the later one is not looked at
                         {"i-blank", "", cluster(" \t") + cluster("later"), kZero},
                         {"i-refused", "m5.large", cluster("prod"), kRefused},
                         {"", "m5.large", cluster("prod"), peak(0.0)},
                         {"i-pad", "r5.large", tag("Name", "x") + cluster(" prod "), peak(0.25)},
                         {"i-case", "t3.small", tag("EKS:cluster-name", "x"), peak(0.5)},
                         // launched minutes ago: no datapoint yet
                         {"i-new", "m5.large", cluster("prod"), kNoData},
                     });
  Scanner scanner = fake_scanner(fake);
  const std::string tail = " over 7d). Review node-group rightsize/drain plan.";
  const auto result = scan_eks_idle_nodes(scanner);
  EXPECT_EQ(result.found,
            (std::vector<WastedResource>{
                eks("i-c", "K8s Node (EKS)", "EKS cluster 'prod' node with low utilization (Max CPU 2.0%" + tail,
                    31.499999999999996, "RIGHTSIZE"),
                eks("i-blank", "K8s Node (EKS)", "EKS cluster 'unknown' node with low utilization (Max CPU 0.0%" + tail,
                    14.0, "RIGHTSIZE"),
                eks("i-pad", "K8s Node (EKS)", "EKS cluster ' prod ' node with low utilization (Max CPU 0.2%" + tail,
                    0.35 * 120.0, "RIGHTSIZE"),
                eks("i-case", "K8s Node (EKS)", "EKS cluster 'unknown' node with low utilization (Max CPU 0.5%" + tail,
                    0.35 * 10.0, "RIGHTSIZE"),
            }));
  // One reading per node with an id; the refused one and the one without a datapoint are noted,
  // not taken as idle.
  EXPECT_EQ(fake.calls("GetMetricStatistics").size(), 7u);
  EXPECT_EQ(fake.calls("DescribeInstances").size(), 2u);
  ASSERT_EQ(result.unjudged.size(), 2u);
  EXPECT_EQ(result.unjudged[0].request, "i-refused CPUUtilization");
  EXPECT_EQ(result.unjudged[1].request, "i-new CPUUtilization");
  EXPECT_TRUE(scan_eks_idle_nodes(fake_scanner(fake, {NAN, 5.0, 7})).found.empty());
}

TEST(EksNodeGroupFloorRisk, ReportsGroupsOfThreeOrMoreUnderTheirThreshold) {
  FakeAws fake;
  script_quiet_companions(fake);
  std::string ng_a = cluster("prod") + group("ng-a");
  script_nodes(fake, {
                         {"i-a1", "m5.large", ng_a, peak(1.0)},
                         {"i-a2", "m5.large", ng_a, peak(2.0)},
                         {"i-a3", "m5.large", ng_a, peak(3.0)},
                         {"i-a4", "t3.medium", ng_a, kZero},
                         // two nodes are too few; the later node-group tag decides
                         {"i-t1", "m5.large", cluster("prod") + group("two"), peak(0.0)},
                         {"i-t2", "m5.large", cluster("prod") + group("x") + group("two") + group("  "), peak(0.0)},
                         {"i-eq1", "m5.large", cluster("prod") + group("eq"), peak(5.0)},
                         {"i-eq2", "m5.large", cluster("prod") + group("eq"), peak(5.0)},
                         {"i-eq3", "m5.large", cluster("prod") + group("eq"), peak(5.0)},
                         // keys join as text: a/b + c and a + b/c are one group
                         {"i-j1", "g5.xlarge", cluster("a/b") + group("c"), peak(4.0)},
                         {"i-j2", "g5.xlarge", cluster("a") + group("b/c"), peak(4.0)},
                         {"i-j3", "", cluster("a") + group("b/c"), peak(4.0)},
                         {"i-u1", "c5.large", cluster("dev"), peak(0.0)},
                         {"i-u2", "c5.large", cluster("dev"), peak(0.0)},
                         {"i-u3", "c5.large", cluster("dev"), kRefused},
                         {"", "c5.large", cluster("dev"), peak(0.0)},
                     });
  auto findings = sorted(scan_eks_nodegroup_floor_risk(fake_scanner(fake)).found);
  const std::string tail = " over 7d). Review baseline node-group floor.";
  EXPECT_EQ(
      findings,
      (std::vector<WastedResource>{
          eks("a/b/c", "K8s NodeGroup (EKS)",
              "Node group 'a/b/c' has 3 running nodes with low average CPU (4.0%" + tail, 0.3 * 120.0, "RIGHTSIZE"),
          eks("prod/ng-a", "K8s NodeGroup (EKS)",
              "Node group 'prod/ng-a' has 4 running nodes with low average CPU (1.5%" + tail, 66.0, "RIGHTSIZE"),
      }));
  // dev/unknown-nodegroup holds a node whose CPU is unknown: it is not judged.
  EXPECT_EQ(fake.calls("GetMetricStatistics").size(), 15u);
}

TEST(EksNodeGroupFloorRisk, ThresholdIsTwiceTheCpuPercentButNeverUnderFive) {
  FakeAws fake;
  script_quiet_companions(fake);
  std::vector<Node> nodes;
  for (auto [name, cpu] : std::vector<std::pair<std::string, double>>{{"g49", 4.9}, {"g50", 5.0}, {"g59", 5.9}})
    for (int i = 0; i < 3; ++i)
      nodes.push_back({"i-" + name + std::to_string(i), "m5.large", cluster("c") + group(name), peak(cpu)});
  script_nodes(fake, nodes);
  struct Case {
    double cpu_percent;
    std::vector<std::string> reported;
  };
  for (const Case& c : std::vector<Case>{{2.0, {"c/g49"}},
                                         {1.0, {"c/g49"}},
                                         {2.5, {"c/g49"}},
                                         {NAN, {"c/g49"}},
                                         {-4.0, {"c/g49"}},
                                         {2.8, {"c/g49", "c/g50"}},
                                         {3.0, {"c/g49", "c/g50", "c/g59"}}}) {
    std::vector<std::string> ids;
    for (const auto& f : sorted(scan_eks_nodegroup_floor_risk(fake_scanner(fake, {c.cpu_percent, 5.0, 7})).found))
      ids.push_back(f.id);
    EXPECT_EQ(ids, c.reported) << "cpu_percent " << c.cpu_percent;
  }
}

TEST(EksRequestsLimitsDrift, ReportsMixedGroupsAveragingTwelvePercentOrLess) {
  FakeAws fake;
  script_quiet_companions(fake);
  auto in = [](const std::string& g) { return cluster("p") + group(g); };
  script_nodes(fake, {
                         {"i-w1", "m5.large", cluster("prod") + group("web"), peak(6.0)},
                         {"i-w2", "m5.large", cluster("prod") + group("web"), peak(3.0)},
                         {"i-w3", "t3.medium", cluster("prod") + group("web"), peak(4.0)},
                         {"i-e1", "m5.large", in("at12"), peak(10.0)},
                         {"i-e2", "m5.large", in("at12"), peak(14.0)},
                         {"i-o1", "m5.large", in("over"), peak(10.0)},
                         {"i-o2", "m5.large", in("over"), peak(14.2)},
                         {"i-one", "c5.large", in("one"), kZero},
                         {"i-s1", "t3.large", in("small"), kZero},
                         {"i-s2", "g5.xlarge", in("small"), kZero},
                         {"i-x1", "x2idn.large", in("x"), peak(4.0)},
                         {"i-x2", "z1d.large", in("x"), peak(6.0)},
                         {"i-c1", "M5.large", in("caps"), kZero},
                         {"i-c2", "", in("caps"), kZero},
                         {"i-n1", "m5.large", in("noid"), kZero},
                         {"", "m5.large", in("noid"), kZero},
                         {"i-r1", "m5.large", in("refused"), peak(20.0)},
                         {"i-r2", "m5.large", in("refused"), kRefused},
                         // a key differing only in case is no node-group tag
                         {"i-k1", "r5.large", cluster("p") + tag("EKS:nodegroup-name", "k"), kZero},
                         {"i-k2", "t3.large", cluster("p"), kZero},
                     });
  auto findings = sorted(scan_eks_requests_limits_drift_proxy(fake_scanner(fake)).found);
  const std::string tail = " over 7d. Review pod requests/limits and binpack policy.";
  const char* type = "K8s Requests/Limits Drift Proxy (EKS)";
  EXPECT_EQ(
      findings,
      (std::vector<WastedResource>{
          eks("p/at12", type, "Node group 'p/at12' runs 2 node(s) (2 large class) with low avg CPU 12.0%" + tail,
              0.2 * 140.0, "RIGHTSIZE"),
          eks("p/unknown-nodegroup", type,
              "Node group 'p/unknown-nodegroup' runs 2 node(s) (1 large class) with low avg CPU 0.0%" + tail,
              0.2 * 130.0, "RIGHTSIZE"),
          eks("p/x", type, "Node group 'p/x' runs 2 node(s) (2 large class) with low avg CPU 5.0%" + tail, 0.2 * 80.0,
              "RIGHTSIZE"),
          eks("prod/web", type, "Node group 'prod/web' runs 3 node(s) (2 large class) with low avg CPU 4.3%" + tail,
              30.0, "RIGHTSIZE"),
      }));
}

TEST(EksOwnerGap, ReportsNodesWithoutAnIdentityTag) {
  FakeAws fake;
  script_quiet_companions(fake);
  script_nodes(fake, {
                         {"i-plain", "m5.large", cluster("prod") + tag("Name", "worker-1")},
                         {"i-team", "m5.large", cluster("prod") + tag("Team", "")},
                         {"i-near", "t3.medium",
                          cluster("prod") + tag("owner ", "a") + tag("team-name", "a") + tag("CostCenter", "a") +
                              tag("cost center", "a") + tag("apps", "a") + "<item><value>owner</value></item>"},
                         {"i-upper", "c5.large", cluster("prod") + tag("COST_CENTER", "x")},
                         {"i-mixed", "c5.large", tag("Cost-Center", "x") + cluster("prod")},
                         {"i-long", "c5.large", cluster("prod") + tag("Application", "x")},
                         {"i-empty", "", cluster("") + cluster("second")},
                         {"i-none", "c6i.large", tag("Name", "x")},
                         {"i-novalue", "r6g.large", "<item><key>eks:cluster-name</key></item>"},
                         {"", "m5.large", cluster("prod")},
                         {"i-g", "g5.xlarge", cluster("gpu")},
                     });
  auto tail = "' has no owner/team/cost tag. Add ownership tags to enable namespace/team chargeback.";
  auto gap = [&](std::string id, std::string cluster_name, double cost) {
    return eks(std::move(id), "K8s Ownership Gap (EKS)", "EKS node in cluster '" + cluster_name + tail, cost,
               "RIGHTSIZE");
  };
  EXPECT_EQ(scan_eks_missing_owner_tags(fake_scanner(fake)).found,
            (std::vector<WastedResource>{gap("i-plain", "prod", 0.1 * 70.0), gap("i-near", "prod", 1.0),
                                         gap("i-empty", "", 4.0), gap("i-none", "unknown-cluster", 9.0),
                                         gap("i-novalue", "unknown-cluster", 12.0), gap("i-g", "gpu", 4.0)}));
  EXPECT_TRUE(fake.calls("GetMetricStatistics").empty());
}

TEST(EksTagKeys, PersistentVolumeAndIdentityKeys) {
  for (auto [key, expected] :
       std::vector<std::pair<std::string, bool>>{{"kubernetes.io/created-for/pv/name", true},
                                                 {"kubernetes.io/created-for/pvc/name", true},
                                                 {"kubernetes.io/created-for/pvc/namespace", true},
                                                 {"kubernetes.io/created-for/pv/", true},
                                                 {"kubernetes.io/cluster/", true},
                                                 {"kubernetes.io/cluster/prod", true},
                                                 {"kubernetes.io/cluster", false},
                                                 {"kubernetes.io/created-for/pv", false},
                                                 {"Kubernetes.io/cluster/prod", false},
                                                 {"KUBERNETES.IO/CREATED-FOR/PVC/name", false},
                                                 {"eks:cluster-name", false},
                                                 {"", false}})
    EXPECT_EQ(is_k8s_pv_tag_key(key), expected) << key;
  for (auto [key, expected] : std::vector<std::pair<std::string, bool>>{{"app", true},
                                                                        {"TEAM", true},
                                                                        {"Owner", true},
                                                                        {"service", true},
                                                                        {"Cost-Center", true},
                                                                        {"COST_CENTER", true},
                                                                        {"Application", true},
                                                                        {"", false},
                                                                        {"owner ", false},
                                                                        {"team-name", false},
                                                                        {"CostCenter", false},
                                                                        {"apps", false},
                                                                        {"cost center", false},
                                                                        {"\xC3\x84pp", false}})
    EXPECT_EQ(is_k8s_identity_tag_key(key), expected) << key;
  for (auto [type, expected] : std::vector<std::pair<std::string, bool>>{{"c5.large", true},
                                                                         {"m", true},
                                                                         {"r6g.large", true},
                                                                         {"x2idn.large", true},
                                                                         {"z1d.large", true},
                                                                         {"t3.large", false},
                                                                         {"g5.xlarge", false},
                                                                         {"M5.large", false},
                                                                         {"", false},
                                                                         {"unknown", false}})
    EXPECT_EQ(is_large_k8s_node_instance(type), expected) << type;
}

TEST(EksOrphanPvVolumes, ReportsAvailableKubernetesTaggedVolumes) {
  FakeAws fake;
  script_quiet_companions(fake);
  auto volume = [](std::string fields, std::string tags) {
    return fields +
           "<status>available</status><createTime>2023-01-01T00:00:00.000Z</createTime><attachmentSet/><tagSet>" +
           tags + "</tagSet>";
  };
  script_available(
      fake, "DescribeVolumes", "volumeSet",
      {
          volume("<volumeId>vol-gp3</volumeId><size>100</size><volumeType>gp3</volumeType>",
                 tag("Name", "x") + tag("kubernetes.io/cluster/prod", "owned")),
          volume("<volumeId>vol-gp2</volumeId><size>100</size><volumeType>gp2</volumeType>",
                 tag("kubernetes.io/created-for/pv/name", "pv-1")),
          volume("<volumeId>vol-io2</volumeId><size>100</size><volumeType>io2</volumeType>",
                 tag("kubernetes.io/created-for/pvc/name", "")),
          volume("<volumeId>vol-plain</volumeId><size>5</size><volumeType>gp2</volumeType>", tag("Name", "db")),
          "<volumeId>vol-untagged</volumeId><size>5</size>",
          volume("<volumeId>vol-caps</volumeId><size>5</size>", tag("Kubernetes.io/cluster/prod", "owned")),
          volume("<volumeId>vol-keyless</volumeId><size>5</size>",
                 "<item><value>kubernetes.io/cluster/x</value></item>"),
          volume("<volumeId>vol-nosize</volumeId><volumeType>st1</volumeType>", tag("kubernetes.io/cluster/a", "")),
          volume("<volumeId>vol-notype</volumeId><size>10</size>", tag("kubernetes.io/cluster/a", "")),
          volume("<size>1</size><volumeType>sc1</volumeType>", tag("kubernetes.io/cluster/a", "")),
      });
  auto pv = [](std::string id, std::string size_and_type, double cost, const char* advice = "DELETE") {
    return eks(std::move(id), "K8s Orphan PV (EKS)",
               "Unattached Kubernetes-tagged volume (" + size_and_type + "). Review stale PVC/PV cleanup.", cost,
               advice);
  };
  // The volume made for a PersistentVolume is for review: EC2 cannot show its claim gone.
  EXPECT_EQ(
      scan_eks_orphan_pv_volumes(fake_scanner(fake)).found,
      (std::vector<WastedResource>{pv("vol-gp3", "100 GB, gp3", 8.0), pv("vol-gp2", "100 GB, gp2", 10.0, "REVIEW"),
                                   pv("vol-io2", "100 GB, io2", 12.5), pv("vol-nosize", "0 GB, st1", 0.0),
                                   pv("vol-notype", "10 GB, standard", 0.5), pv("", "1 GB, sc1", 0.08)}));
  EXPECT_EQ(fake.calls("DescribeVolumes").size(), 2u);
}

TEST(EksOrphanEnis, ReportsAvailableInterfacesWithAClusterFootprint) {
  FakeAws fake;
  script_quiet_companions(fake);
  auto eni = [](std::string id, std::string description, std::string tags) {
    std::string xml = id.empty() ? "" : "<networkInterfaceId>" + id + "</networkInterfaceId>";
    if (!description.empty()) xml += "<description>" + description + "</description>";
    return xml +
           "<requesterManaged>false</requesterManaged><status>available</status>"
           "<interfaceType>interface</interfaceType><tagSet>" +
           tags + "</tagSet>";
  };
  script_available(
      fake, "DescribeNetworkInterfaces", "networkInterfaceSet",
      {
          eni("eni-eks", "Amazon EKS prod-cluster", ""),
          eni("eni-cni", "aws-K8S-cni", ""),
          eni("eni-weeks", "kept for two weeks", ""),
          eni("eni-tag", "", tag("kubernetes.io/cluster/prod", "owned")),
          eni("eni-caps", "plain", tag("Kubernetes.io/cluster/prod", "") + tag("kubernetes.io/cluster", "")),
          eni("eni-value", "", tag("Name", "eks node")),
          eni("", "Amazon EKS", ""),
          eni("eni-k8s", "KUBERNETES &amp; friends", ""),
      });
  auto footprint = [](std::string id, std::string quoted) {
    return eks(std::move(id), "K8s Orphan ENI (EKS)",
               "Available network interface with Kubernetes/EKS footprint ('" + quoted +
                   "'). Review stale CNI attachment lifecycle.",
               3.0, "DELETE");
  };
  EXPECT_EQ(
      scan_eks_orphan_enis(fake_scanner(fake)).found,
      (std::vector<WastedResource>{footprint("eni-eks", "Amazon EKS prod-cluster"), footprint("eni-cni", "aws-K8S-cni"),
                                   footprint("eni-weeks", "kept for two weeks"), footprint("eni-tag", ""),
                                   footprint("eni-k8s", "KUBERNETES & friends")}));
}

TEST(EksChecks, EmptyAccountsAndRefusedListings) {
  struct Case {
    const char* name;
    const char* listing;
    std::function<std::vector<WastedResource>(const Scanner&)> check;
  };
  const std::vector<Case> cases{
      {"idle nodes", "DescribeInstances", [](const Scanner& s) { return scan_eks_idle_nodes(s).found; }},
      {"floor risk", "DescribeInstances", [](const Scanner& s) { return scan_eks_nodegroup_floor_risk(s).found; }},
      {"orphan volumes", "DescribeVolumes", [](const Scanner& s) { return scan_eks_orphan_pv_volumes(s).found; }},
      {"orphan interfaces", "DescribeNetworkInterfaces",
       [](const Scanner& s) { return scan_eks_orphan_enis(s).found; }},
      {"owner gap", "DescribeInstances", [](const Scanner& s) { return scan_eks_missing_owner_tags(s).found; }},
      {"drift", "DescribeInstances", [](const Scanner& s) { return scan_eks_requests_limits_drift_proxy(s).found; }},
  };
  for (const auto& c : cases) {
    FakeAws fake;
    script_quiet_companions(fake);
    script_nodes(fake, {});
    script_available(fake, "DescribeVolumes", "volumeSet", {});
    script_available(fake, "DescribeNetworkInterfaces", "networkInterfaceSet", {});
    EXPECT_TRUE(c.check(fake_scanner(fake)).empty()) << c.name;
    EXPECT_TRUE(fake.calls("GetMetricStatistics").empty()) << c.name;
    EXPECT_TRUE(fake.signature_failures().empty()) << c.name;

    fake.on_action("ec2", c.listing,
                   [](const FakeAwsCall&) { return FakeAws::error(403, "UnauthorizedOperation", "denied", true); });
    EXPECT_THROW(c.check(fake_scanner(fake)), net::Error) << c.name;
  }
}

TEST(EksOrphanPvVolumes, AVolumeTheUnattachedVolumeCheckReportedStaysOneFinding) {
  const auto volume = [](std::string id, const char* type) {
    return WastedResource{std::move(id), "AWS", "us-east-1", type, "d", 8.0, "DELETE"};
  };
  struct Case {
    const char* what;
    std::vector<WastedResource> findings;
    std::size_t from;
    std::vector<std::string> kept;  // "{type} {id}"
  };
  const Case cases[] = {
      {"both rules found it",
       {volume("vol-1", "EBS Volume"), volume("vol-2", "EBS Volume"), volume("vol-1", "K8s Orphan PV (EKS)"),
        volume("vol-3", "K8s Orphan PV (EKS)")},
       0,
       {"EBS Volume vol-1", "EBS Volume vol-2", "K8s Orphan PV (EKS) vol-3"}},
      {"the unattached-volume rule is off", {volume("vol-1", "K8s Orphan PV (EKS)")}, 0, {"K8s Orphan PV (EKS) vol-1"}},
      // Findings before `from` belong to another account: the same id there is another volume.
      {"another account's volume",
       {volume("vol-1", "EBS Volume"), volume("vol-1", "K8s Orphan PV (EKS)")},
       1,
       {"EBS Volume vol-1", "K8s Orphan PV (EKS) vol-1"}},
  };
  for (const auto& c : cases) {
    auto findings = c.findings;
    drop_orphan_volumes_reported_unattached(findings, c.from);
    std::vector<std::string> kept;
    for (const auto& f : findings) kept.push_back(f.resource_type + " " + f.id);
    EXPECT_EQ(kept, c.kept) << c.what;
  }
}

TEST(DeleteAdvice, EksOrphanVolumeIsForReviewWhenItBacksAPersistentVolume) {
  testing::ProofRun proof("tests/core/providers/aws/checks/proof/aws_eks_orphan_pv.proof.md");
  FakeAws fake;
  fake.on_action("ec2", "DescribeVolumes",
                 testing::ec2_set_xml("DescribeVolumes", "volumeSet",
                                      volumes_in_every_use({{"kubernetes.io/cluster/prod", "owned"}})));
  auto result = scan_eks_orphan_pv_volumes(fake_scanner(fake));
  proof.judge(result, kEveryVolume);
  expect_delete_only_for(result.found, "vol-unused");
  std::map<std::string, std::string> advice;
  for (const auto& f : result.found) advice[f.id] = f.action_type;
  // Reported once, by this check alone, and for review: EC2 cannot prove its claim gone.
  EXPECT_EQ(advice, (std::map<std::string, std::string>{{"vol-unused", "DELETE"}, {"vol-pv", "REVIEW"}}));
  EXPECT_EQ(unjudged_requests(result), std::set<std::string>{"vol-stateless status"});
}

TEST(DeleteAdvice, EksOrphanInterfaceIsOneNothingHoldsOrOwns) {
  using testing::ec2_network_interface;
  testing::ProofRun proof("tests/core/providers/aws/checks/proof/aws_eks_orphan_eni.proof.md");
  FakeAws fake;
  const std::string d = "aws-K8S-i-0123";
  fake.on_action(
      "ec2", "DescribeNetworkInterfaces",
      testing::ec2_set_xml(
          "DescribeNetworkInterfaces", "networkInterfaceSet",
          {ec2_network_interface("eni-unused", d),
           ec2_network_interface("eni-in-use", d,
                                 "<attachment><attachmentId>eni-attach-1</attachmentId><instanceId>i-1</instanceId>"
                                 "<deviceIndex>1</deviceIndex><status>attached</status></attachment>",
                                 "in-use"),
           ec2_network_interface("eni-attaching", d,
                                 "<attachment><attachmentId>eni-attach-2</attachmentId><instanceId>i-1</instanceId>"
                                 "<status>attaching</status></attachment>"),
           ec2_network_interface("eni-detaching", d,
                                 "<attachment><attachmentId>eni-attach-3</attachmentId><instanceId>i-1</instanceId>"
                                 "<status>detaching</status></attachment>",
                                 "detaching"),
           ec2_network_interface("eni-associated", d, "", "associated"),
           ec2_network_interface("eni-address", d,
                                 "<association><publicIp>198.51.100.7</publicIp><ipOwnerId>111122223333</ipOwnerId>"
                                 "<allocationId>eipalloc-7</allocationId><associationId>eipassoc-7</associationId>"
                                 "</association>"),
           ec2_network_interface("eni-eks-control-plane", "Amazon EKS prod", "", "available", true),
           ec2_network_interface("eni-endpoint", "VPC Endpoint Interface vpce-1 for EKS", "", "available", false,
                                 "vpc_endpoint"),
           ec2_network_interface("eni-branch", d, "", "available", false, "branch"),
           ec2_network_interface("eni-trunk", d, "", "available", false, "trunk"),
           ec2_network_interface("eni-managed", d, kManaged),
           "<networkInterfaceId>eni-terse</networkInterfaceId><description>" + d + "</description>"}));
  auto result = scan_eks_orphan_enis(fake_scanner(fake));
  proof.judge(result, {"eni-unused", "eni-in-use", "eni-attaching", "eni-address", "eni-eks-control-plane",
                       "eni-endpoint", "eni-managed"});
  ASSERT_EQ(result.found.size(), 1u);
  expect_delete_only_for(result.found, "eni-unused");
  EXPECT_EQ(unjudged_requests(result), std::set<std::string>{"eni-terse status"});
}

}  // namespace
}  // namespace veydrin::aws
