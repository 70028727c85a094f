#include "core/net/s3/s3_client.h"

namespace veydrin::net {

S3Client::S3Client(S3Config config) : config_(std::move(config)) {
  while (!config_.endpoint.empty() && config_.endpoint.back() == '/') config_.endpoint.pop_back();
  target_ = {config_.http,  config_.endpoint, config_.credentials, {config_.region, "s3", true, false},
             config_.route, config_.limits,   config_.clock};
}

XmlDoc S3Client::call(const std::string& operation, const std::string& method, const std::string& bucket,
                      const std::string& key, const QueryParams& query, std::string body) const {
  std::string path = "/";
  if (!bucket.empty()) path += percent_encode(bucket);
  if (!key.empty()) path += "/" + percent_encode(key, true);
  // Sub-resources such as "?lifecycle" are sent bare, as S3 documents them.
  std::string query_text;
  for (const auto& [k, v] : query) {
    if (!query_text.empty()) query_text += '&';
    query_text += percent_encode(k);
    if (!v.empty()) query_text += "=" + percent_encode(v);
  }
  if (!query_text.empty()) path += "?" + query_text;
  Response response = target_.send(method, path, {}, std::move(body));
  return read_xml_answer(response, "S3 " + operation);
}

std::vector<S3Bucket> S3Client::list_buckets() const {
  std::vector<S3Bucket> buckets;
  std::optional<std::string> token;
  for (int page = 0; page < kMaxListPages; ++page) {
    QueryParams query;
    if (token) query.emplace_back("continuation-token", *token);
    XmlDoc doc = call("ListBuckets", "GET", "", "", query);
    auto root = doc->document_element();
    for (auto b : root.child("Buckets").children("Bucket"))
      buckets.push_back({b.child("Name").text().as_string(), child_text(b, "CreationDate")});
    token = child_text(root, "ContinuationToken");
    if (!token || token->empty()) return buckets;
  }
  throw Error(ErrorKind::response, "S3 ListBuckets: more than " + std::to_string(kMaxListPages) + " pages");
}

S3ObjectPage S3Client::list_objects_v2(const std::string& bucket, const S3ListObjectsRequest& request) const {
  QueryParams query{{"list-type", "2"}};
  if (request.continuation_token) query.emplace_back("continuation-token", *request.continuation_token);
  if (request.max_keys) query.emplace_back("max-keys", std::to_string(*request.max_keys));
  if (request.prefix) query.emplace_back("prefix", *request.prefix);
  XmlDoc doc = call("ListObjectsV2", "GET", bucket, "", query);
  auto root = doc->document_element();
  S3ObjectPage page;
  for (auto c : root.children("Contents")) {
    page.has_contents = true;
    page.contents.push_back({c.child("Key").text().as_string(), c.child("Size").text().as_llong(),
                             child_text(c, "LastModified"), child_text(c, "StorageClass")});
  }
  if (root.child("KeyCount")) page.key_count = root.child("KeyCount").text().as_llong();
  page.next_continuation_token = child_text(root, "NextContinuationToken");
  return page;
}

std::vector<S3LifecycleRule> S3Client::get_bucket_lifecycle_configuration(const std::string& bucket) const {
  XmlDoc doc = call("GetBucketLifecycleConfiguration", "GET", bucket, "", {{"lifecycle", ""}});
  std::vector<S3LifecycleRule> rules;
  for (auto r : doc->document_element().children("Rule"))
    rules.push_back({child_text(r, "ID"), child_text(r, "Status")});
  return rules;
}

}  // namespace veydrin::net
