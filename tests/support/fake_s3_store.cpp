#include "tests/support/fake_s3_store.h"

#include <algorithm>
#include <charconv>

#include "tests/support/oracle_codec.h"

namespace veydrin::testing {
namespace {

std::optional<int> limit_of(const FakeAwsCall& call, const std::string& name) {
  for (const auto& [k, v] : call.params) {
    int value = 0;
    if (k == name && std::from_chars(v.data(), v.data() + v.size(), value).ec == std::errc{}) return value;
  }
  return std::nullopt;
}

bool has_param(const FakeAwsCall& call, const std::string& name) {
  return std::any_of(call.params.begin(), call.params.end(), [&](const auto& p) { return p.first == name; });
}

std::optional<std::string> param_of(const FakeAwsCall& call, const std::string& name) {
  for (const auto& [k, v] : call.params)
    if (k == name) return v;
  return std::nullopt;
}

// Entries are keyed "k{i}" by their place; a key marker "k{i}" resumes after it.
std::size_t resume_after(const FakeAwsCall& call) {
  auto marker = param_of(call, "key-marker");
  if (!marker || marker->size() < 2) return 0;
  std::size_t index = 0;
  std::from_chars(marker->data() + 1, marker->data() + marker->size(), index);
  return index + 1;
}

std::string version_xml(const char* element, std::size_t i, const FakeVersion& version) {
  std::string out = std::string("<") + element + "><Key>k" + std::to_string(i) + "</Key><VersionId>v" +
                    std::to_string(i) + "</VersionId>";
  if (version.is_latest) out += std::string("<IsLatest>") + (*version.is_latest ? "true" : "false") + "</IsLatest>";
  if (!version.last_modified.empty()) out += "<LastModified>" + version.last_modified + "</LastModified>";
  return out + "</" + element + ">";
}

std::string truncation_xml(bool truncated, std::size_t last, const char* id_marker, const char* id_prefix) {
  if (!truncated) return "<IsTruncated>false</IsTruncated>";
  return "<IsTruncated>true</IsTruncated><NextKeyMarker>k" + std::to_string(last) + "</NextKeyMarker><" + id_marker +
         ">" + id_prefix + std::to_string(last) + "</" + id_marker + ">";
}

}  // namespace

std::string bucket_path_segment(const std::string& name) { return oracle::uri_encode(name, false); }

std::vector<std::string> old_uploads(int n) {
  return std::vector<std::string>(static_cast<std::size_t>(n), kOldUpload);
}

FakeS3Store::FakeS3Store(std::vector<FakeBucket> buckets, FakeHttpServer::Options options, std::string path_prefix)
    : aws_(options), prefix_(std::move(path_prefix)), buckets_(std::move(buckets)) {
  aws_.on_s3("GET", prefix_ + "/", [this](const FakeAwsCall& call) { return listing(call); });
  for (const auto& bucket : buckets_) {
    if (!bucket.name) continue;
    aws_.on_s3("GET", prefix_ + "/" + bucket_path_segment(*bucket.name),
               [this, &bucket](const FakeAwsCall& call) { return bucket_answer(bucket, call); });
  }
}

void FakeS3Store::set_listing_override(std::function<std::optional<FakeResponse>(std::size_t)> override_answer) {
  std::lock_guard lock(mutex_);
  listing_override_ = std::move(override_answer);
}

std::vector<std::string> FakeS3Store::request_log() const {
  std::vector<std::string> out;
  for (const auto& call : aws_.calls()) out.push_back(call.request.method + " " + call.request.target);
  return out;
}

FakeResponse FakeS3Store::listing(const FakeAwsCall& call) {
  std::function<std::optional<FakeResponse>(std::size_t)> override_answer;
  std::size_t n = 0;
  {
    std::lock_guard lock(mutex_);
    override_answer = listing_override_;
    n = listings_++;
  }
  if (override_answer)
    if (auto answer = override_answer(n)) return *answer;
  // The continuation token is the place of the page's first bucket.
  std::size_t first = 0;
  if (auto token = param_of(call, "continuation-token"))
    std::from_chars(token->data(), token->data() + token->size(), first);
  const std::size_t end =
      buckets_per_page_ == 0 ? buckets_.size() : std::min(buckets_.size(), first + buckets_per_page_);
  std::string body = "<ListAllMyBucketsResult><Owner><ID>o</ID></Owner><Buckets>";
  for (std::size_t i = first; i < end; ++i) {
    body += "<Bucket>";
    if (buckets_[i].name) body += "<Name>" + *buckets_[i].name + "</Name>";
    if (!buckets_[i].creation_date.empty()) body += "<CreationDate>" + buckets_[i].creation_date + "</CreationDate>";
    body += "</Bucket>";
  }
  body += "</Buckets>";
  if (end < buckets_.size()) body += "<ContinuationToken>" + std::to_string(end) + "</ContinuationToken>";
  return xml_answer(body + "</ListAllMyBucketsResult>");
}

FakeResponse FakeS3Store::bucket_answer(const FakeBucket& bucket, const FakeAwsCall& call) const {
  for (const char* kind : {"list-type", "lifecycle", "uploads", "versions", "website", "replication", "logging"}) {
    if (!has_param(call, kind)) continue;
    if (auto it = bucket.answers.find(kind); it != bucket.answers.end()) return it->second;
  }
  if (has_param(call, "list-type")) {
    int shown = std::min(bucket.objects, limit_of(call, "max-keys").value_or(1000));
    std::string body = "<ListBucketResult><Name>b</Name><KeyCount>" + std::to_string(shown) + "</KeyCount>";
    for (int i = 0; i < shown; ++i) body += "<Contents><Key>o" + std::to_string(i) + "</Key><Size>1</Size></Contents>";
    return xml_answer(body + "</ListBucketResult>");
  }
  if (has_param(call, "lifecycle")) {
    if (!bucket.lifecycle_rules)
      return FakeResponse::text(404, "<Error><Code>NoSuchLifecycleConfiguration</Code><Message>none</Message></Error>",
                                "application/xml");
    std::string body = "<LifecycleConfiguration>";
    for (int i = 0; i < *bucket.lifecycle_rules; ++i)
      body += "<Rule><ID>r" + std::to_string(i) + "</ID><Status>Enabled</Status></Rule>";
    return xml_answer(body + "</LifecycleConfiguration>");
  }
  if (has_param(call, "website")) {
    if (!bucket.website)
      return FakeResponse::text(
          404,
          "<Error><Code>NoSuchWebsiteConfiguration</Code><Message>The specified bucket does not have a website "
          "configuration</Message></Error>",
          "application/xml");
    return xml_answer(
        "<WebsiteConfiguration><RedirectAllRequestsTo><HostName>example.com</HostName>"
        "</RedirectAllRequestsTo></WebsiteConfiguration>");
  }
  if (has_param(call, "replication")) {
    if (bucket.replication_destinations.empty())
      return FakeResponse::text(404,
                                "<Error><Code>ReplicationConfigurationNotFoundError</Code><Message>The replication "
                                "configuration was not found</Message></Error>",
                                "application/xml");
    std::string body = "<ReplicationConfiguration><Role>arn:aws:iam::123456789012:role/replication</Role>";
    for (std::size_t i = 0; i < bucket.replication_destinations.size(); ++i)
      body += "<Rule><ID>rule" + std::to_string(i) + "</ID><Priority>" + std::to_string(i + 1) +
              "</Priority><Status>Enabled</Status><Filter><Prefix></Prefix></Filter><Destination><Bucket>" +
              bucket.replication_destinations[i] +
              "</Bucket></Destination><DeleteMarkerReplication><Status>Disabled</Status></DeleteMarkerReplication>"
              "</Rule>";
    return xml_answer(body + "</ReplicationConfiguration>");
  }
  if (has_param(call, "logging")) {
    std::string body = "<BucketLoggingStatus xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\">";
    if (bucket.logging_target)
      body += "<LoggingEnabled><TargetBucket>" + *bucket.logging_target +
              "</TargetBucket><TargetPrefix>logs/</TargetPrefix></LoggingEnabled>";
    return xml_answer(body + "</BucketLoggingStatus>");
  }
  if (has_param(call, "uploads")) {
    const std::size_t first = resume_after(call);
    const std::size_t end =
        std::min(bucket.uploads.size(), first + static_cast<std::size_t>(limit_of(call, "max-uploads").value_or(1000)));
    std::string entries;
    for (std::size_t i = first; i < end; ++i) {
      entries += "<Upload><Key>k" + std::to_string(i) + "</Key><UploadId>u" + std::to_string(i) + "</UploadId>";
      if (!bucket.uploads[i].empty()) entries += "<Initiated>" + bucket.uploads[i] + "</Initiated>";
      entries += "</Upload>";
    }
    return xml_answer("<ListMultipartUploadsResult><Bucket>b</Bucket>" +
                      truncation_xml(end < bucket.uploads.size(), end - 1, "NextUploadIdMarker", "u") + entries +
                      "</ListMultipartUploadsResult>");
  }
  if (has_param(call, "versions")) {
    // Versions first, then delete markers, in one run of places.
    const std::size_t total = bucket.versions.size() + bucket.delete_markers.size();
    const std::size_t first = resume_after(call);
    const std::size_t end =
        std::min(total, first + static_cast<std::size_t>(limit_of(call, "max-keys").value_or(1000)));
    std::string entries;
    for (std::size_t i = first; i < end; ++i)
      entries += i < bucket.versions.size()
                     ? version_xml("Version", i, bucket.versions[i])
                     : version_xml("DeleteMarker", i, bucket.delete_markers[i - bucket.versions.size()]);
    return xml_answer("<ListVersionsResult><Name>b</Name>" +
                      truncation_xml(end < total, end - 1, "NextVersionIdMarker", "v") + entries +
                      "</ListVersionsResult>");
  }
  return FakeResponse::text(400, "<Error><Code>InvalidRequest</Code><Message>unknown</Message></Error>",
                            "application/xml");
}

}  // namespace veydrin::testing
