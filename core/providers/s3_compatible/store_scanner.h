#pragma once
// The scanner of an S3-compatible store: one account's keys, region and endpoint, settled on
// construction, and the operations every store shares. Each operation builds its own S3 client
// (path-style, static keys, the account's route and time limits), sends its requests one after
// another on the caller's thread and keeps nothing between calls.
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/wasted_resource.h"
#include "core/net/http_client.h"
#include "core/net/s3/s3_client.h"
#include "core/providers/s3_compatible/bucket_checks.h"
#include "core/providers/s3_compatible/store_members.h"

namespace veydrin::s3_compatible {

// How requests reach the store; not part of the account's texts.
struct StoreConnection {
  net::HttpClient http;
  net::Route route;
  net::Limits limits;
  net::sign::Clock signing_clock;  // empty: the system clock
  net::sign::Clock clock;          // the age of buckets, uploads and versions; empty: the system clock
  // The account's look-back: a bucket created within it is not judged empty.
  std::int64_t lookback_days = 0;
};

class StoreScanner {
 public:
  // Trims the four texts of Unicode white space; a blank region becomes the member's default; a
  // blank endpoint becomes the member's default (empty when it has none); any other endpoint
  // without "http://" or "https://" gets "https://" in front, then loses every trailing "/".
  // Never fails and sends nothing.
  StoreScanner(const StoreMember& member, std::string_view access_key, std::string_view secret_key,
               std::string_view region, std::string_view endpoint, StoreConnection connection = {});

  const StoreMember& member() const { return *member_; }
  const std::string& access_key() const { return access_key_; }
  const std::string& region() const { return region_; }
  const std::string& endpoint() const { return endpoint_; }

  // A new client; throws std::runtime_error "{display} access key and secret key are required"
  // or, where the member needs one, "{display} endpoint is required". Sends nothing.
  net::S3Client s3_client() const;

  // One ListBuckets; throws the client's own message, or "{display} auth failed: {kind}".
  void check_auth() const;

  // Each throws the client's message or the listing's error (bucket_checks.h); a bucket whose
  // own request fails is unjudged.
  CheckResult judge_empty_buckets() const;
  CheckResult judge_missing_lifecycle() const;
  CheckResult judge_orphan_multipart_uploads() const;
  CheckResult judge_old_versions() const;

  // The member's check table (store_check_tables.h): the four checks in that order; a failing
  // check adds nothing. Never throws.
  std::vector<WastedResource> scan() const;

 private:
  BucketFindingLabels labels() const;
  std::chrono::system_clock::time_point now() const;

  const StoreMember* member_;
  std::string access_key_;
  std::string secret_key_;
  std::string region_;
  std::string endpoint_;
  StoreConnection connection_;
};

// The scanner types by store: each names the one implementation with its member's row.
template <StoreMemberId Id>
class MemberScanner : public StoreScanner {
 public:
  MemberScanner(std::string_view access_key, std::string_view secret_key, std::string_view region,
                std::string_view endpoint, StoreConnection connection = {})
      : StoreScanner(store_member(Id), access_key, secret_key, region, endpoint, std::move(connection)) {}
};

using WasabiScanner = MemberScanner<StoreMemberId::wasabi>;
using BackblazeScanner = MemberScanner<StoreMemberId::backblaze>;
using IdriveScanner = MemberScanner<StoreMemberId::idrive>;
using StorjScanner = MemberScanner<StoreMemberId::storj>;
using DreamhostScanner = MemberScanner<StoreMemberId::dreamhost>;
using CloudianScanner = MemberScanner<StoreMemberId::cloudian>;
using GenericS3Scanner = MemberScanner<StoreMemberId::generic_s3>;
using MinioScanner = MemberScanner<StoreMemberId::minio>;
using CephScanner = MemberScanner<StoreMemberId::ceph>;
using LyveScanner = MemberScanner<StoreMemberId::lyve>;
using DellScanner = MemberScanner<StoreMemberId::dell>;
using StoragegridScanner = MemberScanner<StoreMemberId::storagegrid>;
using ScalityScanner = MemberScanner<StoreMemberId::scality>;
using HcpScanner = MemberScanner<StoreMemberId::hcp>;
using QumuloScanner = MemberScanner<StoreMemberId::qumulo>;
using NutanixScanner = MemberScanner<StoreMemberId::nutanix>;
using FlashbladeScanner = MemberScanner<StoreMemberId::flashblade>;
using GreenlakeScanner = MemberScanner<StoreMemberId::greenlake>;

}  // namespace veydrin::s3_compatible
