#pragma once
// Follows botocore's models: ec2 2016-11-15, s3 2006-03-01, monitoring 2010-08-01, rds 2014-10-31, logs 2014-03-28.
// Scripted answer bodies of the fake AWS endpoint for the network, database, image, bucket and
// log services, in the layouts the services send: the members a service always writes are there,
// the optional ones only when a test asks for them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veydrin::testing {

// EC2 DescribeInstances with instances in any state: {id, state, image id} ("" leaves a field out).
struct FakeInstance {
  std::string id;
  std::string state;
  std::string image_id;
};
std::string ec2_instance_states_xml(const std::vector<FakeInstance>& instances, const std::string& next_token = "");

// An EC2 "…Set" listing of items, each item's fields given as XML text already; with nextToken.
std::string ec2_set_xml(const std::string& action, const std::string& set, const std::vector<std::string>& items,
                        const std::string& next_token = "");

// Items of EC2 listings as EC2 writes them (the content of one <item>), with every member the
// service always sends; `more` adds members (XML text) such as an <operator> or a <tagSet>.
// A volume: status "available", "in-use", "creating" ...; attachments from ec2_volume_attachment.
std::string ec2_volume(const std::string& id, const std::string& status, const std::string& attachments = "",
                       const std::string& more = "");
// One <item> of a volume's attachmentSet: status "attached", "attaching", "detaching", "busy" ...
std::string ec2_volume_attachment(const std::string& volume_id, const std::string& instance_id,
                                  const std::string& status, const std::string& more = "");
// A snapshot: status "completed", "pending", "error", "recoverable", "recovering".
std::string ec2_snapshot(const std::string& id, const std::string& start_time, const std::string& status,
                         const std::string& more = "");
// A network interface: status "available", "in-use" ...; interfaceType "interface", "vpc_endpoint" ...
std::string ec2_network_interface(const std::string& id, const std::string& description, const std::string& more = "",
                                  const std::string& status = "available", bool requester_managed = false,
                                  const std::string& interface_type = "interface");
// An Elastic IP address in a VPC; `more` holds its association (associationId, instanceId ...).
std::string ec2_address(const std::string& public_ip, const std::string& more = "");
// A NAT gateway: state "available", "pending" ...; its one address's status "succeeded", "associating" ...
std::string ec2_nat_gateway(const std::string& id, const std::string& state, const std::string& address_status,
                            const std::string& more = "");
// An image of the account: imageState "available", "pending" ...
std::string ec2_image(const std::string& id, const std::string& created, const std::string& state = "available",
                      bool is_public = false, const std::string& more = "");
// DescribeLaunchTemplateVersions with one version per image id (the template's $Default or $Latest).
std::string ec2_launch_template_versions_xml(const std::vector<std::string>& image_ids,
                                             const std::string& next_token = "");
// Auto Scaling DescribeLaunchConfigurations (botocore's autoscaling 2011-01-01) with one launch
// configuration per image id.
std::string autoscaling_launch_configurations_xml(const std::vector<std::string>& image_ids,
                                                  const std::string& next_token = "");
// DescribeImageAttribute (launchPermission) naming these account ids; none: not shared.
std::string ec2_launch_permissions_xml(const std::string& image_id, const std::vector<std::string>& account_ids);

// RDS DescribeDBInstances; each instance's fields given as XML text already.
std::string rds_instances_xml(const std::vector<std::string>& instances, const std::string& marker = "");

// CloudWatch GetMetricStatistics with datapoints of one statistic ("Maximum", "Sum"), the numbers
// printed as CloudWatch prints them ("1.2345678E7").
std::string metric_datapoints_xml(const std::string& statistic, const std::string& unit,
                                  const std::vector<double>& values);
// The same with Sum datapoints in bytes.
std::string metric_sums_xml(const std::vector<double>& sums);

// CloudWatch Logs DescribeLogGroups (JSON): {name, stored bytes} (nullopt leaves storedBytes out).
std::string log_groups_json(const std::vector<std::pair<std::string, std::optional<std::int64_t>>>& groups,
                            const std::string& next_token = "");

// S3 ListBuckets, ListObjectsV2 (key count and keys, each optional) and lifecycle answers.
// A bucket's region ("" leaves BucketRegion out, as S3 does for a listing asked without parameters).
std::string s3_buckets_xml(const std::vector<std::string>& names, const std::vector<std::string>& regions = {});
// ListObjectVersions: noncurrent versions and delete markers of keys (none: an empty listing).
std::string s3_versions_xml(const std::vector<std::string>& noncurrent, const std::vector<std::string>& delete_markers);
std::string s3_objects_xml(std::optional<std::int64_t> key_count, const std::vector<std::string>& keys);
std::string s3_lifecycle_xml(int rules);
// ListMultipartUploads with uploads of these keys (none: an empty listing).
std::string s3_uploads_xml(const std::vector<std::string>& keys);
// GetBucketWebsite of a bucket that only redirects every request to another host.
std::string s3_website_redirect_xml(const std::string& host);
std::string s3_error_xml(const std::string& code, const std::string& message);

}  // namespace veydrin::testing
