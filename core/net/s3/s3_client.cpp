#include "core/net/s3/s3_client.h"

#include <charconv>
#include <cstring>

namespace veydrin::net {
namespace {

bool is_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool usable_host(std::string_view host) {
  if (host.empty()) return false;
  if (host.front() == '[') {
    if (host.size() < 3 || host.back() != ']') return false;
    for (char c : host.substr(1, host.size() - 2))
      if (!is_hex(c) && c != ':' && c != '.') return false;
    return true;
  }
  for (char c : host)
    if (!is_alnum(c) && c != '-' && c != '.' && c != '_' && c != '~') return false;
  return true;
}

bool usable_port(std::string_view port) {
  int value = 0;
  auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
  return !port.empty() && port.size() <= 5 && ec == std::errc{} && end == port.data() + port.size() && value > 0 &&
         value <= 65535;
}

// Segments of unreserved characters, sub-delimiters, ":" and %XX; none empty.
bool usable_path(std::string_view path) {
  if (path.empty()) return true;
  if (path.front() != '/') return false;
  bool segment_empty = true;
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      if (segment_empty) return false;
      segment_empty = true;
      continue;
    }
    char c = path[i];
    segment_empty = false;
    if (c == '%') {
      if (i + 2 >= path.size()) return false;
      if (!is_hex(path[i + 1]) || !is_hex(path[i + 2])) return false;
      i += 2;
      continue;
    }
    if (c == '\0' || (!is_alnum(c) && !std::strchr("-._~!$&'()*+,;=:", c))) return false;
  }
  return true;
}

}  // namespace

bool is_usable_s3_endpoint(std::string_view endpoint) {
  std::string_view rest;
  if (endpoint.starts_with("https://"))
    rest = endpoint.substr(8);
  else if (endpoint.starts_with("http://"))
    rest = endpoint.substr(7);
  else
    return false;
  auto slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  std::string_view path = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
  std::string_view host = authority;
  if (auto close = authority.rfind(']'), colon = authority.rfind(':');
      colon != std::string_view::npos && (close == std::string_view::npos || colon > close)) {
    host = authority.substr(0, colon);
    if (!usable_port(authority.substr(colon + 1))) return false;
  }
  return usable_host(host) && usable_path(path);
}

S3Client::S3Client(S3Config config) : config_(std::move(config)) {
  while (!config_.endpoint.empty() && config_.endpoint.back() == '/') config_.endpoint.pop_back();
  target_ = {config_.http,  config_.endpoint, config_.credentials, {config_.region, "s3", true, false},
             config_.route, config_.limits,   config_.clock};
  endpoint_usable_ = is_usable_s3_endpoint(config_.endpoint);
}

Response S3Client::send(const std::string& method, const std::string& bucket, const std::string& key,
                        const QueryParams& query, std::string body) const {
  if (!endpoint_usable_)
    throw Error(ErrorKind::construction, "S3: the endpoint is not an http(s) URL of host, port and path");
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
  if (!config_.bearer) return target_.send(method, path, {}, std::move(body));
  Request request{.method = method, .url = config_.endpoint + path, .body = std::move(body)};
  request.headers.push_back({"Authorization", "Bearer " + config_.bearer->token});
  if (config_.bearer->service_instance_id)
    request.headers.push_back({"ibm-service-instance-id", *config_.bearer->service_instance_id});
  request.route = config_.route;
  request.limits = config_.limits;
  return config_.http.send(request);
}

XmlDoc S3Client::call(const std::string& operation, const std::string& method, const std::string& bucket,
                      const std::string& key, const QueryParams& query, std::string body) const {
  if (!endpoint_usable_)
    throw Error(ErrorKind::construction,
                "S3 " + operation + ": the endpoint is not an http(s) URL of host, port and path");
  return read_xml_answer(send(method, bucket, key, query, std::move(body)), "S3 " + operation);
}

S3BucketListing read_bucket_listing(std::string_view body) {
  pugi::xml_document doc;
  if (!doc.load_buffer(body.data(), body.size()) || !doc.document_element())
    throw Error(ErrorKind::response, "S3 ListBuckets: the answer is not XML");
  auto root = doc.document_element();
  auto unreadable = [](const char* why) { return Error(ErrorKind::response, std::string("S3 ListBuckets: ") + why); };
  auto single = [&](const pugi::xml_node& parent, const char* name) {
    auto first = parent.child(name);
    if (first && first.next_sibling(name)) throw unreadable("a repeated element");
    return first;
  };
  S3BucketListing listing;
  for (auto bucket : single(root, "Buckets").children("Bucket")) {
    auto name = single(bucket, "Name");
    if (!name) throw unreadable("a bucket without a name");
    S3ListedBucket entry{name.text().get(), std::nullopt};
    if (auto location = single(bucket, "LocationConstraint")) entry.location = location.text().get();
    listing.buckets.push_back(std::move(entry));
  }
  listing.is_truncated = std::string_view(single(root, "IsTruncated").text().get()) == "true";
  return listing;
}

namespace {

// The root of an operation's answer. A 2xx answer that is empty or of another root element (a
// proxy's page, another operation's answer) is no answer to this one: read as one, it would list
// nothing and a bucket in use would look empty.
pugi::xml_node answer_root(const XmlDoc& doc, const char* operation, const char* root_name) {
  auto root = doc->document_element();
  if (std::strcmp(root.name(), root_name) != 0)
    throw Error(ErrorKind::response, std::string("S3 ") + operation + ": the answer is not a " + root_name);
  return root;
}

pugi::xml_node bucket_listing_root(const XmlDoc& doc) {
  return answer_root(doc, "ListBuckets", "ListAllMyBucketsResult");
}

}  // namespace

S3BucketPage S3Client::list_buckets_first_page() const {
  XmlDoc doc = call("ListBuckets", "GET", "");
  auto root = bucket_listing_root(doc);
  S3BucketPage page;
  for (auto b : root.child("Buckets").children("Bucket")) page.names.push_back(child_text(b, "Name"));
  page.continuation_token = child_text(root, "ContinuationToken");
  return page;
}

std::vector<S3Bucket> S3Client::list_buckets(const S3ListBucketsRequest& request) const {
  std::vector<S3Bucket> buckets;
  for_each_token_page(list_page_bound("S3 ListBuckets"), [&](const std::string& token) {
    QueryParams query;
    if (!token.empty()) query.emplace_back("continuation-token", token);
    if (request.max_buckets) query.emplace_back("max-buckets", std::to_string(*request.max_buckets));
    XmlDoc doc = call("ListBuckets", "GET", "", "", query);
    auto root = bucket_listing_root(doc);
    for (auto b : root.child("Buckets").children("Bucket"))
      buckets.push_back(
          {b.child("Name").text().as_string(), child_text(b, "CreationDate"), child_text(b, "BucketRegion")});
    return child_text(root, "ContinuationToken").value_or("");
  });
  return buckets;
}

PageBound list_page_bound(std::string what) {
  return {kMaxListPages, [text = std::move(what) + ": more than " + std::to_string(kMaxListPages) + " pages"] {
            throw Error(ErrorKind::response, text);
          }};
}

std::optional<std::string> S3Client::bucket_region(const std::string& bucket) const {
  auto region = send("HEAD", bucket).header("x-amz-bucket-region");
  if (region && region->empty()) region.reset();
  return region;
}

S3ObjectPage S3Client::list_objects_v2(const std::string& bucket, const S3ListObjectsRequest& request) const {
  QueryParams query{{"list-type", "2"}};
  if (request.continuation_token) query.emplace_back("continuation-token", *request.continuation_token);
  if (request.max_keys) query.emplace_back("max-keys", std::to_string(*request.max_keys));
  if (request.prefix) query.emplace_back("prefix", *request.prefix);
  XmlDoc doc = call("ListObjectsV2", "GET", bucket, "", query);
  auto root = answer_root(doc, "ListObjectsV2", "ListBucketResult");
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
  for (auto r : answer_root(doc, "GetBucketLifecycleConfiguration", "LifecycleConfiguration").children("Rule"))
    rules.push_back({child_text(r, "ID"), child_text(r, "Status")});
  return rules;
}

namespace {

S3ObjectVersion read_version(const pugi::xml_node& node) {
  std::optional<bool> is_latest;
  if (auto text = child_text(node, "IsLatest"); text == "true" || text == "false") is_latest = text == "true";
  return {node.child("Key").text().as_string(), child_text(node, "VersionId"), is_latest,
          child_text(node, "LastModified")};
}

bool is_true(const pugi::xml_node& root, const char* name) {
  return std::strcmp(root.child(name).text().as_string(), "true") == 0;
}

}  // namespace

S3VersionPage S3Client::list_object_versions(const std::string& bucket, const S3VersionsRequest& request) const {
  QueryParams query{{"versions", ""}};
  if (request.key_marker) query.emplace_back("key-marker", *request.key_marker);
  if (request.max_keys) query.emplace_back("max-keys", std::to_string(*request.max_keys));
  if (request.version_id_marker) query.emplace_back("version-id-marker", *request.version_id_marker);
  XmlDoc doc = call("ListObjectVersions", "GET", bucket, "", query);
  auto root = answer_root(doc, "ListObjectVersions", "ListVersionsResult");
  S3VersionPage page;
  for (auto node : root.children("Version")) page.versions.push_back(read_version(node));
  for (auto node : root.children("DeleteMarker")) page.delete_markers.push_back(read_version(node));
  page.is_truncated = is_true(root, "IsTruncated");
  page.next_key_marker = child_text(root, "NextKeyMarker");
  page.next_version_id_marker = child_text(root, "NextVersionIdMarker");
  return page;
}

S3UploadPage S3Client::list_multipart_uploads(const std::string& bucket, const S3UploadsRequest& request) const {
  QueryParams query{{"uploads", ""}};
  if (request.key_marker) query.emplace_back("key-marker", *request.key_marker);
  if (request.max_uploads) query.emplace_back("max-uploads", std::to_string(*request.max_uploads));
  if (request.upload_id_marker) query.emplace_back("upload-id-marker", *request.upload_id_marker);
  XmlDoc doc = call("ListMultipartUploads", "GET", bucket, "", query);
  auto root = answer_root(doc, "ListMultipartUploads", "ListMultipartUploadsResult");
  S3UploadPage page;
  for (auto node : root.children("Upload"))
    page.uploads.push_back({node.child("Key").text().as_string(), node.child("UploadId").text().as_string(),
                            child_text(node, "Initiated")});
  page.is_truncated = is_true(root, "IsTruncated");
  page.next_key_marker = child_text(root, "NextKeyMarker");
  page.next_upload_id_marker = child_text(root, "NextUploadIdMarker");
  return page;
}

}  // namespace veydrin::net
