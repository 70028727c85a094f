/*
 * Builds a fixed table of sample monitor rows in memory, without reading any input. Two helpers
 * fill the columns, one for account rows and one for measured resources, and the public function
 * lists the accounts first and the resources after them. The monitor commands then give each row a
 * time and a source before showing it.
 */
#include "app/monitor/demo_metrics.h"

#include <optional>

namespace veydrin::monitor {
namespace {

// The three measurements stay unset rather than zero, so an account differs from an idle machine
// such as dev-sandbox, whose 0.0, 0.0 and 0 are given as readings.
ResourceMetric account(const char* id, const char* provider, const char* name) {
  return {id, provider, "global", "Connected Account", name, "configured", std::nullopt, std::nullopt, std::nullopt};
}

ResourceMetric resource(const char* id, const char* provider, const char* region, const char* type, const char* name,
                        const char* status, double cpu, double network_mb, std::int64_t connections) {
  return {id, provider, region, type, name, status, cpu, network_mb, connections};
}

}  // namespace

// These rows do not pass through push_monitor_metric, so a repeated id gets no suffix; a new entry
// needs an id of its own.
std::vector<ResourceMetric> generate_demo_metrics() {
  return {
      account("acct-aws-prod-main", "AWS", "aws-prod-main"),
      account("acct-azure-finance", "Azure", "azure-finance"),
      account("acct-gcp-analytics", "GCP", "gcp-analytics"),
      resource("i-0987654321fedcba", "AWS", "eu-central-1", "EC2", "prod-web-01", "running", 12.5, 450.0, 80),
      resource("i-0123456789abcdef0", "AWS", "us-west-2", "EC2", "legacy-worker", "running", 0.1, 0.0, 0),
      resource("i-0aaaabbbbccccdddd", "AWS", "ap-southeast-1", "EC2", "batch-converter-02", "running", 1.4, 12.0, 2),
      resource("db-prod-replica-02", "AWS", "us-east-1", "RDS", "analytics-db", "available", 28.0, 1500.0, 5),
      resource("nat-gateway-0a1b2c3d", "AWS", "ap-southeast-1", "NAT Gateway", "egress-nat-legacy", "running", 0.3, 2.5,
               1),
      resource("vm-sql-replica-04", "Azure", "West Europe", "VM", "sql-secondary", "running", 4.2, 120.0, 12),
      resource("vm-finance-batch-03", "Azure", "East US", "VM", "finance-batch", "running", 86.2, 860.0, 190),
      resource("vm-dev-test-box", "GCP", "asia-northeast1", "VM", "dev-sandbox", "running", 0.0, 0.0, 0),
      resource("gke-nodepool-legacy", "GCP", "us-central1", "GKE Node", "legacy-nodepool", "running", 78.4, 430.0, 61),
      resource("linode-vol-554433", "Linode", "eu-west", "Volume", "archive-volume", "active", 0.4, 1.1, 0),
  };
}

}  // namespace veydrin::monitor
