#include "tests/support/fake_aws_answers.h"

#include <charconv>
#include <cmath>

#include "core/json/value.h"

namespace veydrin::testing {
namespace {

std::string element(const std::string& name, const std::string& value) {
  return value.empty() ? "" : "<" + name + ">" + value + "</" + name + ">";
}

// A number as CloudWatch prints it (Java's Double.toString): "2.5", "0.0", "1.2345678E7", "-1.0E-4".
std::string cloudwatch_number(double v) {
  char buf[64];
  double magnitude = std::fabs(v);
  bool plain = magnitude == 0 || (magnitude >= 1e-3 && magnitude < 1e7);
  std::string text(
      buf,
      std::to_chars(buf, buf + sizeof buf, v, plain ? std::chars_format::fixed : std::chars_format::scientific).ptr);
  auto e = text.find('e');
  std::string mantissa = text.substr(0, e);
  if (mantissa.find('.') == std::string::npos) mantissa += ".0";
  if (e == std::string::npos) return mantissa;
  int exponent = 0;
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+'), text.data() + text.size(), exponent);
  return mantissa + "E" + std::to_string(exponent);
}

}  // namespace

std::string metric_datapoints_xml(const std::string& statistic, const std::string& unit,
                                  const std::vector<double>& values) {
  std::string xml =
      "<GetMetricStatisticsResponse xmlns=\"http://monitoring.amazonaws.com/doc/2010-08-01/\">"
      "<GetMetricStatisticsResult><Datapoints>";
  for (double v : values)
    xml +=
        "<member><" + statistic + ">" + cloudwatch_number(v) + "</" + statistic + "><Unit>" + unit + "</Unit></member>";
  return xml + "</Datapoints><Label>m</Label></GetMetricStatisticsResult></GetMetricStatisticsResponse>";
}

std::string ec2_instance_states_xml(const std::vector<FakeInstance>& instances, const std::string& next_token) {
  std::vector<std::string> items;
  for (const auto& i : instances)
    items.push_back(
        element("instanceId", i.id) + element("imageId", i.image_id) +
        (i.state.empty() ? "" : "<instanceState><code>0</code><name>" + i.state + "</name></instanceState>") +
        (i.state == "stopped" ? "<reason>User initiated (2023-06-02 10:00:00 GMT)</reason>" : "") +
        "<launchTime>2023-06-01T00:00:00.000Z</launchTime>");
  std::string xml = "<DescribeInstancesResponse><requestId>r</requestId><reservationSet><item><instancesSet>";
  for (const auto& item : items) xml += "<item>" + item + "</item>";
  return xml + "</instancesSet></item></reservationSet>" + element("nextToken", next_token) +
         "</DescribeInstancesResponse>";
}

std::string ec2_set_xml(const std::string& action, const std::string& set, const std::vector<std::string>& items,
                        const std::string& next_token) {
  std::string xml = "<" + action + "Response><requestId>r</requestId><" + set + ">";
  for (const auto& item : items) xml += "<item>" + item + "</item>";
  return xml + "</" + set + ">" + element("nextToken", next_token) + "</" + action + "Response>";
}

std::string ec2_volume(const std::string& id, const std::string& status, const std::string& attachments,
                       const std::string& more) {
  return "<volumeId>" + id +
         "</volumeId><size>100</size><snapshotId/><availabilityZone>us-east-1a</availabilityZone>"
         "<availabilityZoneId>use1-az1</availabilityZoneId><status>" +
         status + "</status><createTime>2024-01-01T00:00:00.000Z</createTime><attachmentSet>" + attachments +
         "</attachmentSet><volumeType>gp3</volumeType><iops>3000</iops><encrypted>false</encrypted>"
         "<multiAttachEnabled>false</multiAttachEnabled><throughput>125</throughput>" +
         more;
}

std::string ec2_volume_attachment(const std::string& volume_id, const std::string& instance_id,
                                  const std::string& status, const std::string& more) {
  return "<item><volumeId>" + volume_id + "</volumeId>" + element("instanceId", instance_id) +
         (instance_id.empty() ? "" : "<device>/dev/sdf</device>") + "<status>" + status +
         "</status><attachTime>2024-01-02T00:00:00.000Z</attachTime><deleteOnTermination>false</deleteOnTermination>" +
         more + "</item>";
}

std::string ec2_snapshot(const std::string& id, const std::string& start_time, const std::string& status,
                         const std::string& more) {
  return "<snapshotId>" + id + "</snapshotId><volumeId>vol-ffffffff</volumeId><status>" + status + "</status>" +
         element("startTime", start_time) +
         "<progress>100%</progress><ownerId>111122223333</ownerId><volumeSize>8</volumeSize>"
         "<description/><encrypted>false</encrypted><storageTier>standard</storageTier>" +
         more;
}

std::string ec2_network_interface(const std::string& id, const std::string& description, const std::string& more,
                                  const std::string& status, bool requester_managed,
                                  const std::string& interface_type) {
  return "<networkInterfaceId>" + id +
         "</networkInterfaceId><subnetId>subnet-1</subnetId><vpcId>vpc-1</vpcId>"
         "<availabilityZone>us-east-1a</availabilityZone><description>" +
         description + "</description><ownerId>111122223333</ownerId><requesterManaged>" +
         (requester_managed ? "true" : "false") + "</requesterManaged><status>" + status +
         "</status><macAddress>02:00:00:00:00:01</macAddress><privateIpAddress>10.0.1.5</privateIpAddress>"
         "<sourceDestCheck>true</sourceDestCheck><groupSet/><interfaceType>" +
         interface_type + "</interfaceType>" + more;
}

std::string ec2_address(const std::string& public_ip, const std::string& more) {
  return element("publicIp", public_ip) + "<allocationId>eipalloc-" + public_ip +
         "</allocationId><domain>vpc</domain><publicIpv4Pool>amazon</publicIpv4Pool>"
         "<networkBorderGroup>us-east-1</networkBorderGroup>" +
         more;
}

std::string ec2_nat_gateway(const std::string& id, const std::string& state, const std::string& address_status,
                            const std::string& more) {
  return "<createTime>2024-01-01T00:00:00.000Z</createTime><natGatewayAddressSet><item>"
         "<allocationId>eipalloc-n</allocationId><networkInterfaceId>eni-n</networkInterfaceId>"
         "<privateIp>10.0.1.9</privateIp><publicIp>198.51.100.9</publicIp><associationId>eipassoc-n</associationId>"
         "<isPrimary>true</isPrimary><status>" +
         address_status + "</status></item></natGatewayAddressSet><natGatewayId>" + id + "</natGatewayId><state>" +
         state +
         "</state><subnetId>subnet-1</subnetId><vpcId>vpc-1</vpcId><connectivityType>public</connectivityType>"
         "<availabilityMode>zonal</availabilityMode>" +
         more;
}

std::string ec2_image(const std::string& id, const std::string& created, const std::string& state, bool is_public,
                      const std::string& more) {
  return "<imageId>" + id + "</imageId><imageLocation>111122223333/" + id + "</imageLocation><imageState>" + state +
         "</imageState><imageOwnerId>111122223333</imageOwnerId>" + element("creationDate", created) + "<isPublic>" +
         (is_public ? "true" : "false") +
         "</isPublic><architecture>x86_64</architecture><imageType>machine</imageType>"
         "<rootDeviceType>ebs</rootDeviceType><rootDeviceName>/dev/xvda</rootDeviceName>"
         "<virtualizationType>hvm</virtualizationType><hypervisor>xen</hypervisor>" +
         more;
}

std::string ec2_launch_template_versions_xml(const std::vector<std::string>& image_ids, const std::string& next_token) {
  std::vector<std::string> items;
  int n = 0;
  for (const auto& image : image_ids) {
    std::string id = "lt-" + std::to_string(++n);
    items.push_back("<launchTemplateId>" + id + "</launchTemplateId><launchTemplateName>t" + std::to_string(n) +
                    "</launchTemplateName><versionNumber>1</versionNumber>"
                    "<createTime>2024-01-01T00:00:00.000Z</createTime><createdBy>arn:aws:iam::111122223333:root"
                    "</createdBy><defaultVersion>true</defaultVersion><launchTemplateData>" +
                    element("imageId", image) + "<instanceType>t3.micro</instanceType></launchTemplateData>");
  }
  return ec2_set_xml("DescribeLaunchTemplateVersions", "launchTemplateVersionSet", items, next_token);
}

std::string autoscaling_launch_configurations_xml(const std::vector<std::string>& image_ids,
                                                  const std::string& next_token) {
  std::string xml =
      "<DescribeLaunchConfigurationsResponse xmlns=\"http://autoscaling.amazonaws.com/doc/2011-01-01/\">"
      "<DescribeLaunchConfigurationsResult><LaunchConfigurations>";
  for (const auto& image : image_ids) {
    const std::string name = "lc-" + image;
    xml += "<member><LaunchConfigurationName>" + name +
           "</LaunchConfigurationName><LaunchConfigurationARN>arn:aws:autoscaling:us-east-1:111122223333:"
           "launchConfiguration:6b4f8a4e-0000-4000-8000-000000000001:launchConfigurationName/" +
           name + "</LaunchConfigurationARN><ImageId>" + image +
           "</ImageId><KeyName/><SecurityGroups/><ClassicLinkVPCSecurityGroups/><UserData/>"
           "<InstanceType>t3.micro</InstanceType><KernelId/><RamdiskId/><BlockDeviceMappings/>"
           "<InstanceMonitoring><Enabled>true</Enabled></InstanceMonitoring>"
           "<CreatedTime>2023-01-01T00:00:00.000Z</CreatedTime><EbsOptimized>false</EbsOptimized></member>";
  }
  xml += "</LaunchConfigurations>" + element("NextToken", next_token) + "</DescribeLaunchConfigurationsResult>";
  return xml + "<ResponseMetadata><RequestId>r</RequestId></ResponseMetadata></DescribeLaunchConfigurationsResponse>";
}

std::string ec2_launch_permissions_xml(const std::string& image_id, const std::vector<std::string>& account_ids) {
  std::string xml =
      "<DescribeImageAttributeResponse><requestId>r</requestId><imageId>" + image_id + "</imageId><launchPermission>";
  for (const auto& account : account_ids) xml += "<item><userId>" + account + "</userId></item>";
  return xml + "</launchPermission></DescribeImageAttributeResponse>";
}

std::string rds_instances_xml(const std::vector<std::string>& instances, const std::string& marker) {
  std::string xml = "<DescribeDBInstancesResponse><DescribeDBInstancesResult><DBInstances>";
  for (const auto& i : instances) xml += "<DBInstance>" + i + "</DBInstance>";
  return xml + "</DBInstances>" + element("Marker", marker) +
         "</DescribeDBInstancesResult><ResponseMetadata><RequestId>r</RequestId></ResponseMetadata>"
         "</DescribeDBInstancesResponse>";
}

std::string metric_sums_xml(const std::vector<double>& sums) { return metric_datapoints_xml("Sum", "Bytes", sums); }

std::string log_groups_json(const std::vector<std::pair<std::string, std::optional<std::int64_t>>>& groups,
                            const std::string& next_token) {
  json::Value list = json::Value::array();
  for (const auto& [name, stored] : groups) {
    json::Value group{{"logGroupName", name}, {"arn", "arn:aws:logs:us-east-1:1:log-group:" + name + ":*"}};
    if (stored) group["storedBytes"] = *stored;
    list.push_back(group);
  }
  json::Value answer{{"logGroups", list}};
  if (!next_token.empty()) answer["nextToken"] = next_token;
  return json::dump(answer);
}

std::string s3_buckets_xml(const std::vector<std::string>& names, const std::vector<std::string>& regions) {
  std::string xml = "<ListAllMyBucketsResult><Owner><ID>o</ID></Owner><Buckets>";
  for (std::size_t i = 0; i < names.size(); ++i)
    xml += "<Bucket><Name>" + names[i] + "</Name><CreationDate>2024-01-01T00:00:00.000Z</CreationDate>" +
           element("BucketRegion", i < regions.size() ? regions[i] : "") + "</Bucket>";
  return xml + "</Buckets></ListAllMyBucketsResult>";
}

std::string s3_versions_xml(const std::vector<std::string>& noncurrent,
                            const std::vector<std::string>& delete_markers) {
  std::string xml =
      "<ListVersionsResult xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\"><Name>b</Name><Prefix></Prefix>"
      "<KeyMarker></KeyMarker><VersionIdMarker></VersionIdMarker><MaxKeys>1</MaxKeys><IsTruncated>false</IsTruncated>";
  for (const auto& key : noncurrent)
    xml += "<Version><Key>" + key +
           "</Key><VersionId>3sL4kqtJlcpXroDTDmJ-rmSpXd3dIbrHY</VersionId><IsLatest>false</IsLatest>"
           "<LastModified>2024-01-01T00:00:00.000Z</LastModified><ETag>\"fba9dede5f27731c9771645a39863328\"</ETag>"
           "<Size>434234</Size><StorageClass>STANDARD</StorageClass></Version>";
  for (const auto& key : delete_markers)
    xml += "<DeleteMarker><Key>" + key +
           "</Key><VersionId>03jpff543dhffds434rfdsFDN943fdsFkdmqnh892</VersionId><IsLatest>true</IsLatest>"
           "<LastModified>2024-01-02T00:00:00.000Z</LastModified></DeleteMarker>";
  return xml + "</ListVersionsResult>";
}

std::string s3_objects_xml(std::optional<std::int64_t> key_count, const std::vector<std::string>& keys) {
  std::string xml = "<ListBucketResult><Name>b</Name><MaxKeys>1</MaxKeys><IsTruncated>false</IsTruncated>";
  if (key_count) xml += "<KeyCount>" + std::to_string(*key_count) + "</KeyCount>";
  for (const auto& k : keys) xml += "<Contents><Key>" + k + "</Key><Size>5</Size></Contents>";
  return xml + "</ListBucketResult>";
}

std::string s3_lifecycle_xml(int rules) {
  std::string xml = "<LifecycleConfiguration>";
  for (int i = 0; i < rules; ++i)
    xml += "<Rule><ID>r" + std::to_string(i) +
           "</ID><Status>Enabled</Status><Filter/>"
           "<Expiration><Days>30</Days></Expiration></Rule>";
  return xml + "</LifecycleConfiguration>";
}

std::string s3_uploads_xml(const std::vector<std::string>& keys) {
  std::string xml =
      "<ListMultipartUploadsResult xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\"><Bucket>b</Bucket>"
      "<KeyMarker></KeyMarker><UploadIdMarker></UploadIdMarker><MaxUploads>1</MaxUploads>"
      "<IsTruncated>false</IsTruncated>";
  for (const auto& key : keys)
    xml += "<Upload><Key>" + key +
           "</Key><UploadId>VXBsb2FkIElEIGZvciBlbHZpbmcncyBteS1tb3ZpZS5tMnRzIHVwbG9hZA</UploadId>"
           "<Initiator><ID>i</ID><DisplayName>d</DisplayName></Initiator><Owner><ID>o</ID></Owner>"
           "<StorageClass>STANDARD</StorageClass><Initiated>2024-02-28T00:00:00.000Z</Initiated></Upload>";
  return xml + "</ListMultipartUploadsResult>";
}

std::string s3_website_redirect_xml(const std::string& host) {
  return "<WebsiteConfiguration xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\"><RedirectAllRequestsTo><HostName>" +
         host + "</HostName></RedirectAllRequestsTo></WebsiteConfiguration>";
}

std::string s3_error_xml(const std::string& code, const std::string& message) {
  return "<Error><Code>" + code + "</Code><Message>" + message + "</Message><RequestId>r</RequestId></Error>";
}

}  // namespace veydrin::testing
