#include "core/providers/s3_compatible/store_scanner.h"

#include <stdexcept>

#include "core/providers/object_storage/bucket_family.h"
#include "core/providers/s3_compatible/store_check_tables.h"
#include "core/text/utf8.h"

namespace veydrin::s3_compatible {
namespace {

std::string settled_endpoint(std::string_view given) {
  std::string endpoint(given);
  if (!endpoint.starts_with("http://") && !endpoint.starts_with("https://")) endpoint = "https://" + endpoint;
  while (!endpoint.empty() && endpoint.back() == '/') endpoint.pop_back();
  return endpoint;
}

}  // namespace

StoreScanner::StoreScanner(const StoreMember& member, std::string_view access_key, std::string_view secret_key,
                           std::string_view region, std::string_view endpoint, StoreConnection connection)
    : member_(&member),
      access_key_(text::trim(access_key)),
      secret_key_(text::trim(secret_key)),
      region_(text::trim(region)),
      connection_(std::move(connection)) {
  if (region_.empty()) region_ = member.default_region;
  std::string_view given = text::trim(endpoint);
  endpoint_ = given.empty() ? member.default_endpoint_for(region_) : settled_endpoint(given);
}

net::S3Client StoreScanner::s3_client() const {
  const std::string display(member_->display_name);
  if (access_key_.empty() || secret_key_.empty())
    throw std::runtime_error(display + " access key and secret key are required");
  if (member_->endpoint_required() && endpoint_.empty()) throw std::runtime_error(display + " endpoint is required");
  return net::S3Client({.endpoint = endpoint_,
                        .region = region_,
                        .credentials = {access_key_, secret_key_, ""},
                        .http = connection_.http,
                        .route = connection_.route,
                        .limits = connection_.limits,
                        .clock = connection_.signing_clock});
}

void StoreScanner::check_auth() const {
  net::S3Client client = s3_client();
  try {
    client.list_buckets_first_page();
  } catch (const net::Error& e) {
    throw std::runtime_error(std::string(member_->display_name) + " auth failed: " + std::string(e.short_text()));
  }
}

BucketFindingLabels StoreScanner::labels() const { return {std::string(member_->display_name), region_}; }

CheckResult StoreScanner::judge_empty_buckets() const {
  net::S3Client client = s3_client();
  const std::int64_t now_seconds = std::chrono::floor<std::chrono::seconds>(now().time_since_epoch()).count();
  return find_empty_buckets(client, labels(), object_storage::look_back_start(now_seconds, connection_.lookback_days));
}

CheckResult StoreScanner::judge_missing_lifecycle() const {
  return find_buckets_without_lifecycle(s3_client(), labels(), member_->lifecycle_api);
}

CheckResult StoreScanner::judge_orphan_multipart_uploads() const {
  net::S3Client client = s3_client();
  return find_incomplete_multipart_uploads(client, labels(), now());
}

CheckResult StoreScanner::judge_old_versions() const {
  net::S3Client client = s3_client();
  return find_old_object_versions(client, labels(), now());
}

std::chrono::system_clock::time_point StoreScanner::now() const {
  return connection_.clock ? connection_.clock() : std::chrono::system_clock::now();
}

std::vector<WastedResource> StoreScanner::scan() const { return run_whole_scan(*this, store_checks_of(member_->id)); }

}  // namespace veydrin::s3_compatible
