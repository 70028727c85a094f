#include "app/jobs/demo_data.h"

#include "app/store/unix_time.h"

namespace veydrin::jobs {

std::vector<WastedResource> generate_demo_data() {
  auto finding = [](const char* id, const char* provider, const char* region, const char* type, const char* details,
                    double cost,
                    const char* action) { return WastedResource{id, provider, region, type, details, cost, action}; };
  return {
      finding("vol-0abc123def456", "AWS", "us-east-1", "EBS Volume", "Available (Unattached) - 500GB gp3", 40.0,
              "DELETE"),
      finding("i-0987654321fedcba", "AWS", "eu-central-1", "Oversized EC2",
              "Utilization < 12%. Suggest Downgrade c5.2xlarge -> c5.xlarge.", 170.0, "RIGHTSIZE"),
      finding("bucket-logs-2022-archive", "AWS", "us-west-2", "S3 Bucket",
              "14TB Cold Data (>180d). Suggest Move Standard -> Glacier Deep Archive.", 315.0, "ARCHIVE"),
      finding("nat-gateway-0a1b2c3d", "AWS", "ap-southeast-1", "NAT Gateway", "Idle Traffic (0 Bytes / 7 Days)", 32.85,
              "DELETE"),
      finding("disk-unused-azure-1", "Azure", "East US", "Managed Disk", "Unattached Premium SSD 128GB", 19.2,
              "DELETE"),
      finding("vm-sql-replica-04", "Azure", "West Europe", "Virtual Machine",
              "CPU < 5% avg. Suggest Resize D4s_v3 -> D2s_v3", 140.0, "RIGHTSIZE"),
      finding("vm-dev-test-box", "GCP", "asia-northeast1", "Idle VM",
              "Idle Recommendation: Stop Instance (n1-standard-4)", 48.5, "DELETE"),
      finding("ip-frontend-legacy", "GCP", "us-central1", "External IP", "Unused Static IP Address", 7.2, "DELETE"),
      finding("d-bp1j...", "Alibaba", "cn-hangzhou", "Cloud Disk", "Unattached ESSD PL1 (200GB)", 25.0, "DELETE"),
      finding("oss-backup-video-raw", "Alibaba", "cn-shanghai", "OSS Bucket",
              "50TB Inactive. Suggest Move Standard -> Archive Tier.", 800.0, "ARCHIVE"),
      finding("vol-554433", "Linode", "eu-west", "Volume", "Unattached Volume (100GB)", 10.0, "DELETE"),
      finding("192.168.x.x", "DigitalOcean", "nyc1", "Floating IP", "Unassigned IP Address", 4.0, "DELETE"),
      finding("ocid1.instance.oc1...", "Oracle", "us-ashburn-1", "Compute Instance", "Stopped (Idle) - k8s-node-3", 0.0,
              "DELETE"),
  };
}

store::DashboardStats generate_demo_stats() {
  store::DashboardStats stats;
  const auto findings = generate_demo_data();
  for (const WastedResource& finding : findings) stats.total_savings += finding.estimated_monthly_cost;
  stats.wasted_resource_count = static_cast<std::int64_t>(findings.size());
  stats.cleanup_count = 15;
  const std::int64_t now = store::unix_now();
  constexpr std::int64_t day = 86'400;
  // A running total that steps up every fifth day, one point a day at the current time of day.
  double saved = 120.0;
  for (std::int64_t k = 29; k >= 0; --k) {
    if (k % 5 == 0) saved += static_cast<double>(2 * k + 50);
    stats.history.push_back({now - k * day, saved});
  }
  return stats;
}

}  // namespace veydrin::jobs
