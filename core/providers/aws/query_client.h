#pragma once
// The AWS Query protocol: form-encoded POST with Action and Version, XML answers. EC2,
// CloudWatch, RDS, Elastic Load Balancing v2 and Auto Scaling all speak it. Failures throw net::Error; an
// error answer is a service error with AWS's code, never an empty success.
#include <functional>
#include <string>

#include "core/net/s3/s3_client.h"
#include "core/net/url.h"
#include "core/net/xml_answer.h"
#include "core/providers/aws/aws_config.h"

namespace veydrin::aws {

struct QueryService {
  std::string endpoint_prefix;  // "ec2", "monitoring", "rds", "elasticloadbalancing"
  std::string signing_name;     // usually the same as the prefix
  std::string api_version;      // "2016-11-15", "2010-08-01", ...
  std::string display_name;     // "EC2": opens error texts
};

inline const QueryService kEc2{"ec2", "ec2", "2016-11-15", "EC2"};
inline const QueryService kCloudWatch{"monitoring", "monitoring", "2010-08-01", "CloudWatch"};
inline const QueryService kRds{"rds", "rds", "2014-10-31", "RDS"};
inline const QueryService kElbv2{"elasticloadbalancing", "elasticloadbalancing", "2015-12-01", "ELBv2"};
inline const QueryService kAutoScaling{"autoscaling", "autoscaling", "2011-01-01", "Auto Scaling"};

// Page tokens: the request parameter and the answer element that carry them.
struct PageToken {
  std::string request_param;   // "NextToken", "Marker"
  std::string answer_element;  // "nextToken" (EC2), "NextToken", "Marker", "NextMarker"
};
inline const PageToken kEc2Paging{"NextToken", "nextToken"};
inline const PageToken kNextTokenPaging{"NextToken", "NextToken"};
inline const PageToken kMarkerPaging{"Marker", "Marker"};
inline const PageToken kNextMarkerPaging{"Marker", "NextMarker"};

class QueryClient {
 public:
  QueryClient(const AwsConfig& config, QueryService service);

  // One request; the answer's document element is the "{Action}Response" element (any other
  // answer, an empty body included, is a response error).
  net::XmlDoc call(const std::string& action, const net::QueryParams& params = {}) const;
  // Every page of a listing, in order, up to net::kMaxListPages pages (then a response error).
  // A page token that repeats ends the listing as well.
  void call_paged(const std::string& action, const net::QueryParams& params, const PageToken& token,
                  const std::function<void(const pugi::xml_node& answer)>& on_page) const;
  // Every item of a listing, all pages as call_paged reads them: the `item` children of the
  // answer's `list` element (or of its "{Action}Result"), in order.
  void list_all(const std::string& action, const net::QueryParams& params, const PageToken& token, const char* list,
                const char* item, const std::function<void(const pugi::xml_node& item)>& on_item) const;

  const QueryService& service() const { return service_; }

 private:
  QueryService service_;
  net::sign::SigV4Target target_;
};

// Query-protocol list parameters: Filter.1.Name=..., Filter.1.Value.1=... (EC2 style) and
// Dimensions.member.1.Name=... (member style).
void add_ec2_filter(net::QueryParams& params, int index, const std::string& name,
                    const std::vector<std::string>& values);
void add_member_list(net::QueryParams& params, const std::string& prefix, const std::vector<std::string>& values);

// The child of `answer` (or of its "{Action}Result" child) with that name.
pugi::xml_node result_child(const pugi::xml_node& answer, const char* name);

}  // namespace veydrin::aws
