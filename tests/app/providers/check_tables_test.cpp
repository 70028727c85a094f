// The check tables beside the scanners, one per provider: the order of the scanner's whole scan
// and the order of the scan's steps, both drawn from the same rows and each pinned here, and the
// kinds of finding the cleanup operations the rows name remove.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/providers/aws.h"
#include "app/providers/registry.h"
#include "app/providers/s3_compatible.h"
#include "core/providers/akamai/akamai_check_table.h"
#include "core/providers/alibaba/alibaba_check_table.h"
#include "core/providers/aws/aws_check_table.h"
#include "core/providers/azure/azure_check_table.h"
#include "core/providers/baidu/baidu_check_table.h"
#include "core/providers/cloudflare/cloudflare_check_table.h"
#include "core/providers/digitalocean/digitalocean_check_table.h"
#include "core/providers/exoscale/exoscale_check_table.h"
#include "core/providers/gcp/gcp_check_table.h"
#include "core/providers/hetzner/hetzner_check_table.h"
#include "core/providers/huawei/huawei_check_table.h"
#include "core/providers/ibm/ibm_check_table.h"
#include "core/providers/ionos/ionos_check_table.h"
#include "core/providers/linode/linode_check_table.h"
#include "core/providers/oracle/oracle_check_table.h"
#include "core/providers/ovh/ovh_check_table.h"
#include "core/providers/rest_template/template_check_tables.h"
#include "core/providers/s3_compatible/store_check_tables.h"
#include "core/providers/scaleway/scaleway_check_table.h"
#include "core/providers/tencent/tencent_check_table.h"
#include "core/providers/tianyi/tianyi_check_table.h"
#include "core/providers/volcengine/volcengine_check_table.h"
#include "core/providers/vultr/vultr_check_table.h"

namespace veydrin::providers {
namespace {

using Ids = std::vector<std::string>;

template <class Scanner, std::size_t N>
Ids whole_scan_order(const CheckRow<Scanner> (&table)[N]) {
  Ids ids;
  for (const auto* row : rows_in_order(table, &CheckRow<Scanner>::scan_position)) ids.emplace_back(row->rule.id);
  return ids;
}

struct TableCase {
  std::string key;
  Ids whole_scan;  // as the table orders it
  Ids expected_whole_scan;
  Ids expected_steps;  // empty: the same order as the whole scan
};

// AWS's whole scan leaves the log check out and looks at oversized instances before idle
// databases, its steps after the volumes' IOPS; Google Cloud's whole scan asks for idle machines
// after the buckets, its steps after the addresses; Linode's and Akamai's whole scans look at
// oversized instances right after the instances, their steps after the snapshots; Azure's,
// Tencent's and Tianyi's steps likewise run in an order of their own.
TEST(CheckTables, TheWholeScanAndTheStepsEachKeepTheirOrder) {
  const TableCase cases[] = {
      {"akamai", whole_scan_order(akamai::kChecks),
       Ids{"akamai_instance_idle", "akamai_instance_oversized", "akamai_volume_orphan", "akamai_ip_unused",
           "akamai_lb_idle", "akamai_snapshot_old", "akamai_obj_unused"},
       Ids{"akamai_instance_idle", "akamai_volume_orphan", "akamai_ip_unused", "akamai_lb_idle", "akamai_snapshot_old",
           "akamai_instance_oversized", "akamai_obj_unused"}},
      {"alibaba",
       whole_scan_order(alibaba::kChecks),
       Ids{"ali_disk_orphan", "ali_eip_unused", "ali_oss_unused", "ali_snapshot_old", "ali_slb_idle", "ali_rds_idle"},
       {}},
      {"aws", whole_scan_order(aws::kChecks),
       Ids{"aws_ebs_unattached", "aws_eip_unused", "aws_snapshot_old", "aws_elb_idle", "aws_rds_idle", "aws_ec2_idle",
           "aws_ec2_oversized", "aws_rds_idle", "aws_nat_idle", "aws_ami_old", "aws_ebs_underutilized",
           "aws_s3_no_lifecycle", "aws_eks_node_idle", "aws_eks_nodegroup_floor_risk", "aws_eks_orphan_pv",
           "aws_eks_orphan_eni", "aws_eks_owner_gap", "aws_eks_requests_limits_drift"},
       Ids{"aws_ebs_unattached", "aws_eip_unused", "aws_snapshot_old", "aws_elb_idle", "aws_rds_idle", "aws_ec2_idle",
           "aws_rds_idle", "aws_nat_idle", "aws_ami_old", "aws_ebs_underutilized", "aws_ec2_oversized",
           "aws_s3_no_lifecycle", "aws_log_retention", "aws_eks_node_idle", "aws_eks_nodegroup_floor_risk",
           "aws_eks_orphan_pv", "aws_eks_orphan_eni", "aws_eks_owner_gap", "aws_eks_requests_limits_drift"}},
      {"azure", whole_scan_order(azure::kChecks),
       Ids{"azure_disk_unused", "azure_ip_unused", "azure_plan_idle", "azure_nic_orphan", "azure_sql_idle",
           "azure_vm_idle", "azure_blob_no_lifecycle", "azure_snapshot_old", "azure_aks_nodepool_review",
           "azure_aks_nodepool_floor_risk", "azure_aks_orphan_pv", "azure_aks_orphan_ip", "azure_aks_owner_gap",
           "azure_aks_requests_limits_drift"},
       Ids{"azure_disk_unused", "azure_ip_unused", "azure_plan_idle", "azure_nic_orphan", "azure_vm_idle",
           "azure_sql_idle", "azure_snapshot_old", "azure_blob_no_lifecycle", "azure_aks_nodepool_review",
           "azure_aks_nodepool_floor_risk", "azure_aks_orphan_pv", "azure_aks_orphan_ip", "azure_aks_owner_gap",
           "azure_aks_requests_limits_drift"}},
      {"baidu",
       whole_scan_order(baidu::kChecks),
       Ids{"bd_bcc_idle", "bd_cds_orphan", "bd_eip_unused", "bd_blb_idle", "bd_bos_unused"},
       {}},
      {"cloudflare",
       whole_scan_order(cloudflare::kChecks),
       Ids{"cloudflare_dns_exposed", "cloudflare_r2_unused", "cloudflare_tunnel_unused", "cloudflare_worker_unused",
           "cloudflare_pages_unused"},
       {}},
      {"digitalocean",
       whole_scan_order(digitalocean::kChecks),
       Ids{"dig_droplet_idle", "dig_vol_unused", "dig_ip_unused", "dig_lb_idle", "dig_snap_old", "dig_spaces_unused"},
       {}},
      {"exoscale",
       whole_scan_order(exoscale::kChecks),
       Ids{"exo_instance_idle", "exo_volume_orphan", "exo_ip_unused", "exo_snapshot_old"},
       {}},
      {"gcp", whole_scan_order(gcp::kChecks),
       Ids{"gcp_disk_orphan", "gcp_ip_unused", "gcp_snapshot_old", "gcp_storage_no_lifecycle", "gcp_vm_idle",
           "gcp_gke_nodepool_review", "gcp_gke_nodepool_floor_risk", "gcp_gke_orphan_pv", "gcp_gke_owner_gap",
           "gcp_gke_orphan_ip", "gcp_gke_requests_limits_drift"},
       Ids{"gcp_disk_orphan", "gcp_ip_unused", "gcp_vm_idle", "gcp_snapshot_old", "gcp_storage_no_lifecycle",
           "gcp_gke_nodepool_review", "gcp_gke_nodepool_floor_risk", "gcp_gke_orphan_pv", "gcp_gke_orphan_ip",
           "gcp_gke_owner_gap", "gcp_gke_requests_limits_drift"}},
      {"hetzner",
       whole_scan_order(hetzner::kChecks),
       Ids{"hetzner_server_idle", "hetzner_volume_orphan", "hetzner_ip_unused", "hetzner_snapshot_old"},
       {}},
      {"huawei",
       whole_scan_order(huawei::kChecks),
       Ids{"hw_ecs_idle", "hw_evs_orphan", "hw_eip_unused", "hw_rds_idle", "hw_elb_idle", "hw_obs_unused"},
       {}},
      {"ibm",
       whole_scan_order(ibm::kChecks),
       Ids{"ibm_vpc_idle", "ibm_fip_unused", "ibm_block_orphan", "ibm_lb_idle", "ibm_snap_old", "ibm_cos_unused"},
       {}},
      {"ionos",
       whole_scan_order(ionos::kChecks),
       Ids{"ionos_instance_idle", "ionos_volume_orphan", "ionos_ipblock_unused", "ionos_snapshot_old"},
       {}},
      {"linode", whole_scan_order(linode::kChecks),
       Ids{"lin_linode_idle", "lin_oversized", "lin_vol_unused", "lin_ip_unused", "lin_nodebal_unused", "lin_snap_old",
           "lin_obj_unused"},
       Ids{"lin_linode_idle", "lin_vol_unused", "lin_ip_unused", "lin_nodebal_unused", "lin_snap_old", "lin_oversized",
           "lin_obj_unused"}},
      {"oracle",
       whole_scan_order(oracle::kChecks),
       Ids{"oracle_compute_idle", "oracle_boot_orphan", "oracle_block_orphan", "oracle_lb_idle", "oracle_ip_unused",
           "oracle_obj_unused"},
       {}},
      {"ovh",
       whole_scan_order(ovh::kChecks),
       Ids{"ovh_instance_idle", "ovh_volume_orphan", "ovh_ip_unused", "ovh_snapshot_old"},
       {}},
      {"scaleway",
       whole_scan_order(scaleway::kChecks),
       Ids{"scw_server_idle", "scw_volume_orphan", "scw_ip_unused", "scw_snapshot_old"},
       {}},
      {"tencent", whole_scan_order(tencent::kChecks),
       Ids{"tc_cvm_idle", "tc_cbs_orphan", "tc_clb_idle", "tc_cdb_idle", "tc_eip_unused", "tc_cos_unused"},
       Ids{"tc_cvm_idle", "tc_cbs_orphan", "tc_eip_unused", "tc_clb_idle", "tc_cdb_idle", "tc_cos_unused"}},
      {"tianyi", whole_scan_order(tianyi::kChecks),
       Ids{"tianyi_oos_unused", "tianyi_host_idle", "tianyi_disk_orphan", "tianyi_eip_unused", "tianyi_lb_idle"},
       Ids{"tianyi_host_idle", "tianyi_disk_orphan", "tianyi_eip_unused", "tianyi_lb_idle", "tianyi_oos_unused"}},
      {"volcengine",
       whole_scan_order(volcengine::kChecks),
       Ids{"volc_ecs_idle", "volc_ebs_orphan", "volc_eip_unused", "volc_clb_idle", "volc_redis_idle",
           "volc_tos_unused"},
       {}},
      {"vultr",
       whole_scan_order(vultr::kChecks),
       Ids{"vultr_vps_idle", "vultr_blk_unused", "vultr_snap_old", "vultr_ip_unused", "vultr_lb_idle",
           "vultr_obj_unused"},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(c.whole_scan, c.expected_whole_scan);
    Ids steps;
    for (auto id : find_description(c.key)->scan.rule_ids) steps.emplace_back(id);
    EXPECT_EQ(steps, c.expected_steps.empty() ? c.expected_whole_scan : c.expected_steps);
  }
}

// The kinds the operations of a table's rows clean, in byte order.
template <class Scanner, std::size_t N>
Ids cleanup_kinds(const CheckRow<Scanner> (&table)[N]) {
  Ids kinds;
  for (auto kind : cleanup_kinds_of(table)) kinds.emplace_back(kind);
  std::ranges::sort(kinds);
  return kinds;
}

Ids sorted(Ids ids) {
  std::ranges::sort(ids);
  return ids;
}

// AWS, Azure and Google Cloud clean exactly the kinds they cleaned when each provider matched a
// finding's resource type against its own list; no other provider has an operation, so their
// DELETE findings are not offered here.
TEST(CheckTables, TheCleanupRemovesExactlyTheKindsItsRowsName) {
  EXPECT_EQ(cleanup_kinds(aws::kChecks), sorted({"EBS Volume", "Elastic IP", "EBS Snapshot", "Load Balancer",
                                                 "RDS Instance", "NAT Gateway", "Old AMI"}));
  EXPECT_EQ(cleanup_kinds(azure::kChecks), sorted({"Managed Disk", "K8s Orphan PV (AKS)", "Snapshot", "Virtual Machine",
                                                   "Public IP", "K8s Orphan IP (AKS)", "Network Interface",
                                                   "App Service Plan", "Storage Account", "SQL Database"}));
  EXPECT_EQ(cleanup_kinds(gcp::kChecks), sorted({"Persistent Disk", "External IP"}));
  EXPECT_TRUE(cleanup_kinds_are_distinct(aws::kChecks));
  EXPECT_TRUE(cleanup_kinds_are_distinct(azure::kChecks));
  EXPECT_TRUE(cleanup_kinds_are_distinct(gcp::kChecks));

  const std::pair<std::string, Ids> others[] = {
      {"akamai", cleanup_kinds(akamai::kChecks)},
      {"alibaba", cleanup_kinds(alibaba::kChecks)},
      {"baidu", cleanup_kinds(baidu::kChecks)},
      {"cloudflare", cleanup_kinds(cloudflare::kChecks)},
      {"digitalocean", cleanup_kinds(digitalocean::kChecks)},
      {"exoscale", cleanup_kinds(exoscale::kChecks)},
      {"hetzner", cleanup_kinds(hetzner::kChecks)},
      {"huawei", cleanup_kinds(huawei::kChecks)},
      {"ibm", cleanup_kinds(ibm::kChecks)},
      {"ionos", cleanup_kinds(ionos::kChecks)},
      {"linode", cleanup_kinds(linode::kChecks)},
      {"oracle", cleanup_kinds(oracle::kChecks)},
      {"ovh", cleanup_kinds(ovh::kChecks)},
      {"scaleway", cleanup_kinds(scaleway::kChecks)},
      {"tencent", cleanup_kinds(tencent::kChecks)},
      {"tianyi", cleanup_kinds(tianyi::kChecks)},
      {"volcengine", cleanup_kinds(volcengine::kChecks)},
      {"vultr", cleanup_kinds(vultr::kChecks)},
  };
  for (const auto& [key, kinds] : others) EXPECT_EQ(kinds, Ids{}) << key;
  for (const char* key : {"leaseweb", "upcloud", "gcore", "contabo", "civo", "equinix", "rackspace", "openstack"})
    EXPECT_EQ(cleanup_kinds(rest_template::template_checks_of(key)), Ids{}) << key;
  for (const auto& member : s3_compatible::store_members())
    EXPECT_EQ(cleanup_kinds(s3_compatible::store_checks_of(member.id)), Ids{}) << member.key;

  // The kind is compared exactly, as the check writes it.
  EXPECT_EQ(cleanup_operation_of(aws::kChecks, "EBS Volume"), &aws::kEbsVolume);
  EXPECT_EQ(cleanup_operation_of(azure::kChecks, "K8s Orphan PV (AKS)"), &azure::kOrphanPvDiskCleanup);
  for (const char* near : {"ebs volume", "EBS Volume ", "EBS", "Underutilized EBS", "S3 Bucket"})
    EXPECT_EQ(cleanup_operation_of(aws::kChecks, near), nullptr) << near;
  EXPECT_EQ(cleanup_operation_of(gcp::kChecks, "Snapshot"), nullptr);
}

// AWS runs two checks under aws_rds_idle, stopped databases and then idle ones, and each step
// announces and records its failure in its own words; the first step announces nothing, the
// profile's credential check standing for it.
TEST(CheckTables, AwsStepsKeepTheirOrderTextsAndFailureRecords) {
  struct StepCase {
    std::string rule_id;
    std::string progress;
    std::string res_type;
    std::string api;
  };
  const StepCase expected[] = {
      {"aws_ebs_unattached", "", "ebs", "ec2:DescribeVolumes"},
      {"aws_eip_unused", "AWS {}: Analyzing Elastic IPs...", "eip", "ec2:DescribeAddresses"},
      {"aws_snapshot_old", "AWS {}: Checking Snapshots...", "snapshot", "ec2:DescribeSnapshots"},
      {"aws_elb_idle", "AWS {}: Inspecting Load Balancers...", "elb", "elasticloadbalancing:DescribeLoadBalancers"},
      {"aws_rds_idle", "AWS {}: Finding Stopped RDS...", "rds_stop", "rds:DescribeDBInstances"},
      {"aws_ec2_idle", "AWS {}: Identifying Idle EC2...", "ec2_idle",
       "ec2:DescribeInstances+cloudwatch:GetMetricStatistics"},
      {"aws_rds_idle", "AWS {}: Checking Idle RDS...", "rds_idle",
       "rds:DescribeDBInstances+cloudwatch:GetMetricStatistics"},
      {"aws_nat_idle", "AWS {}: Scanning NAT Gateways...", "nat", "ec2:DescribeNatGateways"},
      {"aws_ami_old", "AWS {}: Cleaning up AMIs...", "ami", "ec2:DescribeImages"},
      {"aws_ebs_underutilized", "AWS {}: Checking Volume IOPS...", "ebs_low_iops",
       "ec2:DescribeVolumes+cloudwatch:GetMetricStatistics"},
      {"aws_ec2_oversized", "AWS {}: Finding Oversized EC2...", "ec2_oversized",
       "ec2:DescribeInstances+cloudwatch:GetMetricStatistics"},
      {"aws_s3_no_lifecycle", "AWS {}: Checking S3 Lifecycle...", "s3_lifecycle",
       "s3:ListBuckets+s3:GetBucketLifecycleConfiguration"},
      {"aws_log_retention", "AWS {}: Analyzing CloudWatch Logs...", "cw_logs", "logs:DescribeLogGroups"},
      {"aws_eks_node_idle", "AWS {}: Reviewing EKS Node Baseline...", "eks_node",
       "ec2:DescribeInstances+cloudwatch:GetMetricStatistics"},
      {"aws_eks_nodegroup_floor_risk", "AWS {}: Reviewing EKS NodeGroup Floor Risk...", "eks_nodegroup_floor",
       "ec2:DescribeInstances+cloudwatch:GetMetricStatistics"},
      {"aws_eks_orphan_pv", "AWS {}: Scanning EKS Orphan PV Volumes...", "eks_orphan_pv", "ec2:DescribeVolumes"},
      {"aws_eks_orphan_eni", "AWS {}: Scanning EKS Orphan ENIs...", "eks_orphan_eni", "ec2:DescribeNetworkInterfaces"},
      {"aws_eks_owner_gap", "AWS {}: Auditing EKS Ownership Tags...", "eks_owner_gap", "ec2:DescribeInstances"},
      {"aws_eks_requests_limits_drift", "AWS {}: Detecting EKS Requests/Limits Drift...", "eks_req_limit_drift",
       "ec2:DescribeInstances+cloudwatch:GetMetricStatistics"},
  };
  const auto steps = aws_steps();
  ASSERT_EQ(steps.size(), std::size(expected));
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(expected[i].res_type);
    const auto& texts = steps[i].texts;
    EXPECT_EQ(steps[i].rule_id, expected[i].rule_id);
    EXPECT_EQ(texts.progress, expected[i].progress);
    EXPECT_TRUE(texts.failure_record);
    EXPECT_EQ(texts.res_type, expected[i].res_type);
    EXPECT_EQ(texts.api, expected[i].api);
    EXPECT_EQ(steps[i].run_whole, nullptr);
  }
}

// The clouds on the REST template run instances, volumes, addresses and snapshots in both, each
// under its own rule prefix.
TEST(CheckTables, EachRestTemplateCloudKeepsTheTemplateOrder) {
  struct TemplateCase {
    std::string key;
    const rest_template::TemplateChecks& checks;
    std::string prefix;
  };
  const TemplateCase cases[] = {
      {"civo", rest_template::kCivoChecks, "civo"},
      {"contabo", rest_template::kContaboChecks, "contabo"},
      {"equinix", rest_template::kEquinixChecks, "equinix"},
      {"gcore", rest_template::kGcoreChecks, "gcore"},
      {"leaseweb", rest_template::kLeasewebChecks, "lw"},
      {"openstack", rest_template::kOpenstackChecks, "openstack"},
      {"rackspace", rest_template::kRackspaceChecks, "rackspace"},
      {"upcloud", rest_template::kUpcloudChecks, "upc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const Ids expected{c.prefix + "_instance_idle", c.prefix + "_volume_orphan", c.prefix + "_ip_unused",
                       c.prefix + "_snapshot_old"};
    EXPECT_EQ(whole_scan_order(c.checks), expected);
    EXPECT_EQ(&rest_template::template_checks_of(c.key), &c.checks);
    Ids steps;
    for (auto id : find_description(c.key)->scan.rule_ids) steps.emplace_back(id);
    EXPECT_EQ(steps, expected);
  }
}

// The S3-compatible stores run empty buckets, lifecycle rules, multipart uploads and old versions,
// in that order, each under its own key and announced with its progress name; a failing step is
// one plain log line.
TEST(CheckTables, EachStoreKeepsTheStoreOrder) {
  for (const auto& member : s3_compatible::store_members()) {
    SCOPED_TRACE(member.key);
    const std::string key(member.key), name(member.progress_name);
    const Ids expected{key + "_bucket_empty", key + "_lifecycle_missing", key + "_multipart_orphan",
                       key + "_old_versions"};
    const Ids expected_progress{name + " {}: Checking empty buckets...", name + " {}: Checking lifecycle policies...",
                                name + " {}: Checking multipart uploads...",
                                name + " {}: Checking old object versions..."};
    EXPECT_EQ(whole_scan_order(s3_compatible::store_checks_of(member.id)), expected);
    Ids steps, progress;
    for (auto id : find_description(key)->scan.rule_ids) steps.emplace_back(id);
    EXPECT_EQ(steps, expected);
    for (const auto& step : store_steps(member)) {
      progress.emplace_back(step.texts.progress);
      EXPECT_FALSE(step.texts.failure_record);
      EXPECT_EQ(step.texts.res_type, "");
      EXPECT_EQ(step.texts.api, "");
    }
    EXPECT_EQ(progress, expected_progress);
  }
}

}  // namespace
}  // namespace veydrin::providers
