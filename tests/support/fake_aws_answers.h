#pragma once
// Scripted answer bodies of the fake AWS endpoint for the network, database, image, bucket and
// log services, in the layouts the services send.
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
std::string s3_error_xml(const std::string& code, const std::string& message);

}  // namespace veydrin::testing
