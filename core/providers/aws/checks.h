#pragma once
// The AWS checks and cleanup operations, by resource. Each resource's file under checks/ holds
// its listing, its judgement and, where findings of it can be cleaned up, the one request that
// deletes or releases one and the cleanup operation its check row names (aws_check_table.h). A
// check whose listing fails throws net::Error and returns nothing; what it could not judge about
// a resource it returns as unjudged.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/check_result.h"
#include "core/model/resource_metric.h"
#include "core/model/wasted_resource.h"
#include "core/providers/aws/prices.h"
#include "core/providers/aws/scanner.h"
#include "core/providers/check_table.h"

namespace veydrin::aws {

// A kind's cleanup as its one request: deletes or releases the resource by the id its finding
// carries, sent once, never retried; throws when the service refuses it.
using CleanupRequest = void (*)(const Scanner& scanner, const std::string& resource_id);
template <CleanupRequest Request>
CleanupResult send_cleanup_request(const Scanner& scanner, const WastedResource& finding) {
  Request(scanner, finding.id);
  return {.cleaned = true};
}

// EBS volumes (checks/ebs_volumes.cpp): attached to nothing, or attached but without I/O.
void delete_volume(const Scanner& scanner, const std::string& volume_id);
inline constexpr CleanupOperation<Scanner> kEbsVolume{"EBS Volume", &send_cleanup_request<&delete_volume>};
CheckResult scan_ebs_volumes(const Scanner& scanner);
CheckResult scan_underutilized_ebs(const Scanner& scanner);
// What a DescribeVolumes entry shows of the volume's use. Only an unattached volume (state
// "available", no attachment in place or under way, managed by no service) may be advised for
// deletion; an attached one is settled on the account's own instances; anything else (a state or
// attachment changing, a volume a service manages or attached to a resource a service owns) is
// left alone; a volume without a state cannot be judged.
enum class VolumeUse { unattached, attached, other, unknown };
VolumeUse volume_use(const pugi::xml_node& volume);

// EBS snapshots (checks/ebs_snapshots.cpp): own completed snapshots older than `days` that back no
// image, are not restored from the archive for a while and were made by no schedule.
void delete_snapshot(const Scanner& scanner, const std::string& snapshot_id);
inline constexpr CleanupOperation<Scanner> kEbsSnapshot{"EBS Snapshot", &send_cleanup_request<&delete_snapshot>};
CheckResult scan_snapshots(const Scanner& scanner, std::int64_t days);
// Whether a snapshot's or an image's tagSet shows that a Data Lifecycle Manager policy or AWS
// Backup made it: the policy's retention decides when it goes, and a backup's recovery point
// stands on it.
bool kept_by_a_schedule(const pugi::xml_node& resource);

// EC2 instances (checks/ec2_instances.cpp): idle and oversized running instances, and the
// figures of the resource monitor.
struct Ec2Instance {
  std::string id;
  std::string type;                 // "unknown" when the answer gives none
  std::optional<std::string> name;  // value of the first "Name" tag
  // A service runs it for the account (its operator says so), or an Auto Scaling group or a
  // Kubernetes cluster does (its tags say so).
  bool managed = false;
};
// Every instance DescribeInstances lists for `params`, all pages, reservations flattened.
void list_instances(const Scanner& scanner, const net::QueryParams& params,
                    const std::function<void(const pugi::xml_node& instance)>& on_instance);
std::vector<Ec2Instance> describe_running_instances(const Scanner& scanner);
CheckResult scan_idle_instances(const Scanner& scanner);
CheckResult scan_oversized_instances(const Scanner& scanner);
// One record per running instance; a figure that could not be read is absent.
std::vector<ResourceMetric> collect_ec2_metrics(const Scanner& scanner);

// Elastic IPs (checks/elastic_ips.cpp): addresses on nothing at all or on a stopped instance.
// The cleanup releases the first address DescribeAddresses lists for the public IP; none listed
// is done already; one without an allocation id fails (std::runtime_error).
void release_eip(const Scanner& scanner, const std::string& public_ip);
inline constexpr CleanupOperation<Scanner> kElasticIp{"Elastic IP", &send_cleanup_request<&release_eip>};
std::vector<WastedResource> scan_elastic_ips(const Scanner& scanner);

// Machine images (checks/machine_images.cpp): own images older than 180 days that no instance,
// launch template, launch configuration or recent launch of the region uses and that no schedule
// made; images others may launch are for review.
// The cleanup keeps the image's snapshots.
void deregister_image(const Scanner& scanner, const std::string& image_id);
inline constexpr CleanupOperation<Scanner> kOldImage{"Old AMI", &send_cleanup_request<&deregister_image>};
CheckResult scan_old_amis(const Scanner& scanner);

// NAT gateways (checks/nat_gateways.cpp): available gateways with almost no traffic.
void delete_nat_gateway(const Scanner& scanner, const std::string& nat_gateway_id);
inline constexpr CleanupOperation<Scanner> kNatGateway{"NAT Gateway", &send_cleanup_request<&delete_nat_gateway>};
CheckResult scan_idle_nat_gateways(const Scanner& scanner);

// Load balancers (checks/load_balancers.cpp): listed, never reported; a failed listing fails the
// check.
void delete_load_balancer(const Scanner& scanner, const std::string& load_balancer_arn);
inline constexpr CleanupOperation<Scanner> kLoadBalancer{"Load Balancer", &send_cleanup_request<&delete_load_balancer>};
std::vector<WastedResource> scan_load_balancers(const Scanner& scanner);

// CloudWatch Logs log groups (checks/log_groups.cpp): no longer fed, or holding 5 GB or more.
CheckResult scan_cloudwatch_logs(const Scanner& scanner);

// RDS instances (checks/rds_instances.cpp): stopped ones, and available ones without
// connections. The cleanup deletes one without a final snapshot.
void terminate_rds_instance(const Scanner& scanner, const std::string& db_instance_identifier);
inline constexpr CleanupOperation<Scanner> kRdsInstance{"RDS Instance", &send_cleanup_request<&terminate_rds_instance>};
std::vector<WastedResource> scan_stopped_rds_instances(const Scanner& scanner);
CheckResult scan_idle_rds(const Scanner& scanner);

// S3 buckets (checks/s3_buckets.cpp): empty buckets, and buckets with data but no lifecycle
// rules. A bucket whose lifecycle, or (when that alone decides) whose contents, cannot be read is
// unjudged, as is one whose region no endpoint can be made for.
CheckResult scan_s3_buckets(const Scanner& scanner);

// EKS clusters (checks/eks_clusters.cpp), seen only through the EC2 instances, volumes and network
// interfaces they tag and through CloudWatch. A node whose CPU could not be read is never idle,
// and a node group holding such a node is not judged.
CheckResult scan_eks_idle_nodes(const Scanner& scanner);
CheckResult scan_eks_nodegroup_floor_risk(const Scanner& scanner);
CheckResult scan_eks_orphan_pv_volumes(const Scanner& scanner);
CheckResult scan_eks_orphan_enis(const Scanner& scanner);
std::vector<WastedResource> scan_eks_missing_owner_tags(const Scanner& scanner);
CheckResult scan_eks_requests_limits_drift_proxy(const Scanner& scanner);
// Drops, from `findings[from..]` (one account's findings of one scan), the orphan-volume findings of
// volumes the unattached-volume check reported there as well: one volume, one deletion, its cost
// counted once. Without that check's findings the orphan-volume findings all stay.
void drop_orphan_volumes_reported_unattached(std::vector<WastedResource>& findings, std::size_t from);
// Tag keys Kubernetes writes on the volumes it provisions and on cluster-owned resources.
bool is_k8s_pv_tag_key(std::string_view key);
// Tag keys naming an owner, team, service, application or cost centre (ASCII case ignored).
bool is_k8s_identity_tag_key(std::string_view key);
// Instance types of the c, m, r, x and z classes, by their first byte.
bool is_large_k8s_node_instance(std::string_view instance_type);

}  // namespace veydrin::aws
