#pragma once
// The AWS checks and cleanup operations, by resource. Each resource's file under checks/ holds
// its listing, its judgement and, where findings of it can be cleaned up, the one request that
// deletes or releases one and the cleanup operation its check row names (aws_check_table.h). A
// check whose listing fails throws net::Error and returns nothing; what it could not judge about
// a resource it returns as unjudged.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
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

// What a check's judgement makes of one resource: its finding (DELETE or REVIEW advice), or why it
// gets none, in the user's words ("in use: attached to i-0abc"). The scan keeps the finding; a
// cleanup acts only on DELETE advice and otherwise leaves the resource with the reason. What the
// judgement could not read goes to its unjudged list and leaves neither.
struct Verdict {
  std::optional<WastedResource> finding;
  std::string reason;  // empty with DELETE advice

  bool deletes() const { return finding && finding->action_type == "DELETE"; }
  static Verdict none(std::string why) { return {std::nullopt, std::move(why)}; }
  static Verdict advise(WastedResource finding, std::string why_review = {}) {
    return {std::move(finding), std::move(why_review)};
  }
};

// Adds the verdict's finding, if any, to what the scan found.
void keep_finding(CheckResult& out, Verdict verdict);

// The text a cleanup leaves a resource with when it was not found again.
inline constexpr std::string_view kNoLongerFound = "no longer found";
// Whether a service's refusal says the resource asked for does not exist ("InvalidVolume.NotFound",
// "DBInstanceNotFound", "LoadBalancerNotFound").
bool is_not_found(const net::Error& error);
// A cleanup's fresh read: one Describe call, nullopt when the service says the resource is gone.
std::optional<net::XmlDoc> describe_again(const QueryClient& client, const std::string& action,
                                          const net::QueryParams& params);
// The cleanup's end of a judgement made on a fresh read: `remove` runs only on DELETE advice; a
// resource left unjudged, or judged otherwise, is left with the reason.
CleanupResult clean_on_verdict(const Verdict& verdict, const std::vector<Unjudged>& unjudged,
                               const std::function<void()>& remove);

// Whether an RFC 3339 time lies after `cutoff`: a creation, a launch or a stop within the
// look-back. Absent or unreadable gives nullopt.
std::optional<bool> is_after(const pugi::xml_node& node, const char* member, std::int64_t cutoff);

// EBS volumes (checks/ebs_volumes.cpp): attached to nothing since before the look-back window, or
// attached but without I/O (for review).
void delete_volume(const Scanner& scanner, const std::string& volume_id);
CheckResult scan_ebs_volumes(const Scanner& scanner);
CheckResult scan_underutilized_ebs(const Scanner& scanner);
// What a DescribeVolumes entry shows of the volume's use. Only an unattached volume (state
// "available", no attachment in place or under way, managed by no service) may be advised for
// deletion; an attached one is settled on the account's own instances; anything else (a state or
// attachment changing, a volume a service manages or attached to a resource a service owns) is
// left alone; a volume without a state cannot be judged.
enum class VolumeUse { unattached, attached, other, unknown };
VolumeUse volume_use(const pugi::xml_node& volume);
// Whether Kubernetes made the volume for a PersistentVolume (its "kubernetes.io/created-for/pv/"
// tags): it may be detached while the PersistentVolume stays bound.
bool backs_persistent_volume(const pugi::xml_node& volume);
// The unattached-volume judgement of one DescribeVolumes entry.
Verdict judge_unattached_volume(const Scanner& scanner, const pugi::xml_node& volume, std::vector<Unjudged>& unjudged);
// Reads the volume again and deletes it on DELETE advice alone.
CleanupResult clean_volume(const Scanner& scanner, const WastedResource& finding);
inline constexpr CleanupOperation<Scanner> kEbsVolume{"EBS Volume", &clean_volume};

// What the region launches from (checks/launch_sources.cpp): the images and snapshots named by
// every version of every launch template, the Auto Scaling launch configurations and the
// mixed-instances overrides of its groups, and the EC2 Fleets and Spot Fleets.
struct LaunchSources {
  std::set<std::string> images;
  std::set<std::string> snapshots;
  bool templates_by_parameter = false;  // a template names its image by a Systems Manager parameter
};
LaunchSources read_launch_sources(const Scanner& scanner);

// EBS snapshots (checks/ebs_snapshots.cpp): own completed snapshots older than `days` that back no
// image, template or fleet, are neither locked nor fast-restored, are not restored from the
// archive for a while and were made by no schedule.
void delete_snapshot(const Scanner& scanner, const std::string& snapshot_id);
CheckResult scan_snapshots(const Scanner& scanner, std::int64_t days);
// Whether a snapshot's or an image's tagSet shows that a Data Lifecycle Manager policy or AWS
// Backup made it: the policy's retention decides when it goes, and a backup's recovery point
// stands on it.
bool kept_by_a_schedule(const pugi::xml_node& resource);
// What names snapshots: images and launch sources, locks, fast snapshot restore; all of the
// account's, or (given an id) those of one snapshot.
struct SnapshotUse {
  std::set<std::string> backing;
  std::set<std::string> locked;
  std::set<std::string> fast_restored;
};
SnapshotUse read_snapshot_use(const Scanner& scanner, const std::optional<std::string>& snapshot_id);
// The old-snapshot judgement of one DescribeSnapshots entry.
Verdict judge_old_snapshot(const Scanner& scanner, const pugi::xml_node& snapshot, std::int64_t days,
                           const SnapshotUse& use, std::vector<Unjudged>& unjudged);
// Reads the snapshot and what names it again, and deletes it on DELETE advice alone.
CleanupResult clean_snapshot(const Scanner& scanner, const WastedResource& finding);
inline constexpr CleanupOperation<Scanner> kEbsSnapshot{"EBS Snapshot", &clean_snapshot};

// EC2 instances (checks/ec2_instances.cpp): idle and oversized running instances, and the
// figures of the resource monitor.
struct Ec2Instance {
  std::string id;
  std::string type;                 // "unknown" when the answer gives none
  std::optional<std::string> name;  // value of the first "Name" tag
  // A service runs it for the account (its operator says so), an Auto Scaling group, a fleet or a
  // Kubernetes cluster does (its tags say so), or a Spot request does.
  bool managed = false;
  // A term it is bought for: a Capacity Reservation, a Scheduled Instance or a Capacity Block.
  std::optional<std::string> term;
  std::optional<std::string> launched;  // launchTime as EC2 writes it
};
// Every instance DescribeInstances lists for `params`, all pages, reservations flattened.
void list_instances(const Scanner& scanner, const net::QueryParams& params,
                    const std::function<void(const pugi::xml_node& instance)>& on_instance);
std::vector<Ec2Instance> describe_running_instances(const Scanner& scanner);
CheckResult scan_idle_instances(const Scanner& scanner);
CheckResult scan_oversized_instances(const Scanner& scanner);
// One record per running instance; a figure that could not be read is absent.
std::vector<ResourceMetric> collect_ec2_metrics(const Scanner& scanner);

// Elastic IPs (checks/elastic_ips.cpp): addresses on nothing at all or on an instance stopped for
// longer than the look-back window (else for review; so is one a reverse DNS record names or one
// of the account's own address pool). The cleanup reads the address again and
// releases it on DELETE advice alone; an address listed no more is released already (cleaned);
// one without an allocation id fails (std::runtime_error). release_eip throws the reason of an
// address left as well.
void release_eip(const Scanner& scanner, const std::string& public_ip);
CheckResult scan_elastic_ips(const Scanner& scanner);
// One DescribeAddresses entry, with the DescribeInstances entries of the instances addresses are on;
// what it could not read (its reverse DNS record) goes to `unjudged`.
Verdict judge_address(const Scanner& scanner, const pugi::xml_node& address,
                      const std::map<std::string, pugi::xml_node>& instances, std::vector<Unjudged>& unjudged);
CleanupResult clean_elastic_ip(const Scanner& scanner, const WastedResource& finding);
inline constexpr CleanupOperation<Scanner> kElasticIp{"Elastic IP", &clean_elastic_ip};

// Machine images (checks/machine_images.cpp): own images older than 180 days that no instance,
// launch template version, launch configuration, group, fleet or recent launch of the region uses
// and that no schedule made; images others may launch or that are protected are for review.
// The cleanup keeps the image's snapshots.
void deregister_image(const Scanner& scanner, const std::string& image_id);
CheckResult scan_old_amis(const Scanner& scanner);
// The launch sources and every instance's image.
LaunchSources images_in_use(const Scanner& scanner);
// The old-image judgement of one DescribeImages entry.
Verdict judge_old_image(const Scanner& scanner, const pugi::xml_node& image, const LaunchSources& use,
                        std::vector<Unjudged>& unjudged);
// Reads the image and what launches from it again, and deregisters it on DELETE advice alone.
CleanupResult clean_old_image(const Scanner& scanner, const WastedResource& finding);
inline constexpr CleanupOperation<Scanner> kOldImage{"Old AMI", &clean_old_image};

// NAT gateways (checks/nat_gateways.cpp): available gateways older than the look-back window
// without connections and with almost no traffic; one a route table names is for review.
void delete_nat_gateway(const Scanner& scanner, const std::string& nat_gateway_id);
CheckResult scan_idle_nat_gateways(const Scanner& scanner);
// One DescribeNatGateways entry, with the first route table naming each gateway id.
Verdict judge_nat_gateway(const Scanner& scanner, const pugi::xml_node& gateway,
                          const std::map<std::string, std::string>& routes, std::vector<Unjudged>& unjudged);
// Reads the gateway and the route tables naming it again, and deletes it on DELETE advice alone.
CleanupResult clean_nat_gateway(const Scanner& scanner, const WastedResource& finding);
inline constexpr CleanupOperation<Scanner> kNatGateway{"NAT Gateway", &clean_nat_gateway};

// Load balancers (checks/load_balancers.cpp): listed, never reported; a failed listing fails the
// check. The cleanup reads the load balancer again and leaves it: nothing judges one unused.
void delete_load_balancer(const Scanner& scanner, const std::string& load_balancer_arn);
CheckResult scan_load_balancers(const Scanner& scanner);
CleanupResult clean_load_balancer(const Scanner& scanner, const WastedResource& finding);
inline constexpr CleanupOperation<Scanner> kLoadBalancer{"Load Balancer", &clean_load_balancer};

// CloudWatch Logs log groups (checks/log_groups.cpp): no longer fed, or holding 5 GB or more.
CheckResult scan_cloudwatch_logs(const Scanner& scanner);

// RDS instances (checks/rds_instances.cpp): stopped ones (for review), and available ones without
// connections (for review when an active reservation pays for their class). The cleanup deletes
// one without a final snapshot.
void terminate_rds_instance(const Scanner& scanner, const std::string& db_instance_identifier);
CheckResult scan_stopped_rds_instances(const Scanner& scanner);
CheckResult scan_idle_rds(const Scanner& scanner);
// The judgements of one DescribeDBInstances entry: as a stopped instance, and as an idle one.
Verdict judge_stopped_db(const Scanner& scanner, const pugi::xml_node& instance, std::vector<Unjudged>& unjudged);
Verdict judge_idle_db(const Scanner& scanner, const pugi::xml_node& instance, std::vector<Unjudged>& unjudged);
// Reads the instance again, judges it in the state it is in now, and deletes it on DELETE advice
// alone.
CleanupResult clean_rds_instance(const Scanner& scanner, const WastedResource& finding);
inline constexpr CleanupOperation<Scanner> kRdsInstance{"RDS Instance", &clean_rds_instance};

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
CheckResult scan_eks_missing_owner_tags(const Scanner& scanner);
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
