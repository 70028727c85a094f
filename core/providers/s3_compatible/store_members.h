#pragma once
// The S3-compatible object stores the program scans: one row per store product or kind of store.
// The stores share one scanner (store_scanner.h); a row holds all that sets one store apart.
#include <cstddef>
#include <iterator>
#include <span>
#include <string>
#include <string_view>

#include "core/model/scan_rule.h"

namespace veydrin::s3_compatible {

// In the order the program lists the stores.
enum class StoreMemberId {
  wasabi,
  backblaze,
  idrive,
  storj,
  dreamhost,
  cloudian,
  generic_s3,
  minio,
  ceph,
  lyve,
  dell,
  storagegrid,
  scality,
  hcp,
  qumulo,
  nutanix,
  flashblade,
  greenlake,
};

// Every store runs the same four checks.
inline constexpr std::size_t kStoreCheckCount = 4;

struct StoreMember {
  StoreMemberId id;
  std::string_view key;            // the saved account's provider key; begins the four rule ids
  std::string_view type_name;      // "WasabiScanner"
  std::string_view display_name;   // findings' provider; heads every message
  std::string_view progress_name;  // heads the scan's progress texts
  std::string_view default_region;
  // Where a blank endpoint leads: "{region}" takes the settled region; empty: none, so the
  // endpoint is required (so for stores whose endpoints are each user's own, as IDrive e2's and
  // Cloudian's are: no host is guessed for them).
  std::string_view default_endpoint;
  std::string_view credentials_label;  // the name of the static credentials
  // Its four checks (empty buckets, missing lifecycle rules, unfinished multipart uploads, old
  // object versions, in that order): the rules the catalogue seeds for them, each id beginning
  // with the key, and what each one's step announces ("{}" takes the account name).
  ScanRule rules[kStoreCheckCount];
  std::string_view progress[kStoreCheckCount];
  // False for a store whose S3 gateway has no lifecycle configuration at all: nothing it answers
  // can show rules missing.
  bool lifecycle_api = true;

  bool endpoint_required() const { return default_endpoint.empty(); }
  // The default endpoint for a settled region. A region that is not a DNS label (letters, digits,
  // dashes) never becomes part of a host name: the endpoint stays empty, so every request fails
  // before it is sent.
  std::string default_endpoint_for(std::string_view region) const;
};

namespace store_member_rows {
using enum StoreMemberId;

// In the order of StoreMemberId.
// clang-format off
inline constexpr StoreMember kStoreMembers[] = {
    {wasabi, "wasabi", "WasabiScanner", "Wasabi", "Wasabi", "us-east-1", "https://s3.{region}.wasabisys.com", "wasabi-static-aksk",
     {{"wasabi_bucket_empty", "Empty Buckets", "Find Wasabi buckets with no objects."},
      {"wasabi_lifecycle_missing", "Missing Lifecycle Policies", "Find Wasabi buckets without lifecycle rules."},
      {"wasabi_multipart_orphan", "Orphan Multipart Uploads", "Find incomplete multipart uploads that may incur storage cost."},
      {"wasabi_old_versions", "Old Object Versions", "Find Wasabi object versions older than 30 days."}},
     {"Wasabi {}: Checking empty buckets...",
      "Wasabi {}: Checking lifecycle policies...",
      "Wasabi {}: Checking multipart uploads...",
      "Wasabi {}: Checking old object versions..."}},
    {backblaze, "backblaze", "BackblazeScanner", "Backblaze B2", "Backblaze", "us-west-004", "https://s3.{region}.backblazeb2.com", "backblaze-static-aksk",
     {{"backblaze_bucket_empty", "Empty Buckets", "Find Backblaze B2 buckets with no objects."},
      {"backblaze_lifecycle_missing", "Missing Lifecycle Policies", "Find Backblaze B2 buckets without lifecycle rules."},
      {"backblaze_multipart_orphan", "Orphan Multipart Uploads", "Find incomplete multipart uploads that may incur storage cost."},
      {"backblaze_old_versions", "Old Object Versions", "Find Backblaze B2 object versions older than 30 days."}},
     {"Backblaze {}: Checking empty buckets...",
      "Backblaze {}: Checking lifecycle policies...",
      "Backblaze {}: Checking multipart uploads...",
      "Backblaze {}: Checking old object versions..."}},
    {idrive, "idrive", "IdriveScanner", "IDrive e2", "IDrive e2", "us-east-1", "", "idrive-static-aksk",
     {{"idrive_bucket_empty", "Empty Buckets", "Find IDrive e2 buckets with no objects."},
      {"idrive_lifecycle_missing", "Missing Lifecycle Policies", "Find IDrive e2 buckets without lifecycle rules."},
      {"idrive_multipart_orphan", "Orphan Multipart Uploads", "Find incomplete multipart uploads that may incur storage cost."},
      {"idrive_old_versions", "Old Object Versions", "Find IDrive e2 object versions older than 30 days."}},
     {"IDrive e2 {}: Checking empty buckets...",
      "IDrive e2 {}: Checking lifecycle policies...",
      "IDrive e2 {}: Checking multipart uploads...",
      "IDrive e2 {}: Checking old object versions..."}},
    {storj, "storj", "StorjScanner", "Storj DCS", "Storj DCS", "us-east-1", "https://gateway.storjshare.io", "storj-static-aksk",
     {{"storj_bucket_empty", "Empty Buckets", "Find Storj DCS buckets with no objects."},
      {"storj_lifecycle_missing", "Missing Lifecycle Policies", "Find Storj DCS buckets without lifecycle rules."},
      {"storj_multipart_orphan", "Orphan Multipart Uploads", "Find incomplete multipart uploads that may incur storage cost."},
      {"storj_old_versions", "Old Object Versions", "Find Storj DCS object versions older than 30 days."}},
     {"Storj DCS {}: Checking empty buckets...",
      "Storj DCS {}: Checking lifecycle policies...",
      "Storj DCS {}: Checking multipart uploads...",
      "Storj DCS {}: Checking old object versions..."}, false},
    {dreamhost, "dreamhost", "DreamhostScanner", "DreamHost DreamObjects", "DreamHost", "us-east-1", "https://objects-{region}.dream.io", "dreamhost-static-aksk",
     {{"dreamhost_bucket_empty", "Empty Buckets", "Find DreamHost DreamObjects buckets with no objects."},
      {"dreamhost_lifecycle_missing", "Missing Lifecycle Policies", "Find DreamHost DreamObjects buckets without lifecycle rules."},
      {"dreamhost_multipart_orphan", "Orphan Multipart Uploads", "Find incomplete multipart uploads that may incur storage cost."},
      {"dreamhost_old_versions", "Old Object Versions", "Find DreamHost DreamObjects object versions older than 30 days."}},
     {"DreamHost {}: Checking empty buckets...",
      "DreamHost {}: Checking lifecycle policies...",
      "DreamHost {}: Checking multipart uploads...",
      "DreamHost {}: Checking old object versions..."}},
    {cloudian, "cloudian", "CloudianScanner", "Cloudian HyperStore", "Cloudian", "us-east-1", "", "cloudian-static-aksk",
     {{"cloudian_bucket_empty", "Empty Buckets", "Find Cloudian HyperStore buckets with no objects."},
      {"cloudian_lifecycle_missing", "Missing Lifecycle Policies", "Find Cloudian HyperStore buckets without lifecycle rules."},
      {"cloudian_multipart_orphan", "Orphan Multipart Uploads", "Find incomplete multipart uploads that may incur storage cost."},
      {"cloudian_old_versions", "Old Object Versions", "Find Cloudian HyperStore object versions older than 30 days."}},
     {"Cloudian {}: Checking empty buckets...",
      "Cloudian {}: Checking lifecycle policies...",
      "Cloudian {}: Checking multipart uploads...",
      "Cloudian {}: Checking old object versions..."}},
    {generic_s3, "s3compatible", "GenericS3Scanner", "Generic S3-Compatible", "Generic S3", "us-east-1", "", "generic-s3-static-aksk",
     {{"s3compatible_bucket_empty", "Empty Buckets", "Find S3-compatible buckets with no objects."},
      {"s3compatible_lifecycle_missing", "Missing Lifecycle Policies", "Find S3-compatible buckets without lifecycle rules."},
      {"s3compatible_multipart_orphan", "Orphan Multipart Uploads", "Find incomplete multipart uploads that may incur storage cost."},
      {"s3compatible_old_versions", "Old Object Versions", "Find S3-compatible object versions older than 30 days."}},
     {"Generic S3 {}: Checking empty buckets...",
      "Generic S3 {}: Checking lifecycle policies...",
      "Generic S3 {}: Checking multipart uploads...",
      "Generic S3 {}: Checking old object versions..."}},
    {minio, "minio", "MinioScanner", "MinIO", "MinIO", "us-east-1", "http://localhost:9000", "minio-static-aksk",
     {{"minio_bucket_empty", "Empty Buckets", "Find MinIO buckets with no objects."},
      {"minio_lifecycle_missing", "Missing Lifecycle Policies", "Find MinIO buckets without lifecycle rules."},
      {"minio_multipart_orphan", "Orphan Multipart Uploads", "Find incomplete multipart uploads that may incur storage cost."},
      {"minio_old_versions", "Old Object Versions", "Find MinIO object versions older than 30 days."}},
     {"MinIO {}: Checking empty buckets...",
      "MinIO {}: Checking lifecycle policies...",
      "MinIO {}: Checking multipart uploads...",
      "MinIO {}: Checking old object versions..."}},
    {ceph, "ceph", "CephScanner", "Ceph RGW", "Ceph RGW", "us-east-1", "http://localhost:7480", "ceph-static-aksk",
     {{"ceph_bucket_empty", "Empty Buckets", "Find Ceph RGW buckets with no objects."},
      {"ceph_lifecycle_missing", "Missing Lifecycle Policies", "Find Ceph RGW buckets without lifecycle rules."},
      {"ceph_multipart_orphan", "Orphan Multipart Uploads", "Find incomplete multipart uploads that may incur storage cost."},
      {"ceph_old_versions", "Old Object Versions", "Find Ceph RGW object versions older than 30 days."}},
     {"Ceph RGW {}: Checking empty buckets...",
      "Ceph RGW {}: Checking lifecycle policies...",
      "Ceph RGW {}: Checking multipart uploads...",
      "Ceph RGW {}: Checking old object versions..."}},
    {lyve, "lyve", "LyveScanner", "Seagate Lyve Cloud", "Lyve Cloud", "us-west-1", "https://s3.{region}.lyvecloud.seagate.com", "lyve-static-aksk",
     {{"lyve_bucket_empty", "Empty Buckets", "Find Seagate Lyve Cloud buckets with no objects."},
      {"lyve_lifecycle_missing", "Missing Lifecycle Policies", "Find Seagate Lyve Cloud buckets without lifecycle rules."},
      {"lyve_multipart_orphan", "Orphan Multipart Uploads", "Find incomplete multipart uploads that may incur storage cost."},
      {"lyve_old_versions", "Old Object Versions", "Find Seagate Lyve Cloud object versions older than 30 days."}},
     {"Lyve Cloud {}: Checking empty buckets...",
      "Lyve Cloud {}: Checking lifecycle policies...",
      "Lyve Cloud {}: Checking multipart uploads...",
      "Lyve Cloud {}: Checking old object versions..."}},
    {dell, "dell", "DellScanner", "Dell EMC ECS", "Dell ECS", "us-east-1", "", "dell-ecs-static-aksk",
     {{"dell_bucket_empty", "Empty Buckets", "Find Dell EMC ECS buckets with no objects."},
      {"dell_lifecycle_missing", "Missing Lifecycle Policies", "Find Dell EMC ECS buckets without lifecycle rules."},
      {"dell_multipart_orphan", "Orphan Multipart Uploads", "Find incomplete multipart uploads that may incur storage cost."},
      {"dell_old_versions", "Old Object Versions", "Find Dell EMC ECS object versions older than 30 days."}},
     {"Dell ECS {}: Checking empty buckets...",
      "Dell ECS {}: Checking lifecycle policies...",
      "Dell ECS {}: Checking multipart uploads...",
      "Dell ECS {}: Checking old object versions..."}},
    {storagegrid, "storagegrid", "StoragegridScanner", "NetApp StorageGRID", "StorageGRID", "us-east-1", "", "storagegrid-static-aksk",
     {{"storagegrid_bucket_empty", "Empty Buckets", "Find NetApp StorageGRID buckets with no objects."},
      {"storagegrid_lifecycle_missing", "Missing Lifecycle Policies", "Find NetApp StorageGRID buckets without lifecycle rules."},
      {"storagegrid_multipart_orphan", "Orphan Multipart Uploads", "Find incomplete multipart uploads that may incur storage cost."},
      {"storagegrid_old_versions", "Old Object Versions", "Find NetApp StorageGRID object versions older than 30 days."}},
     {"StorageGRID {}: Checking empty buckets...",
      "StorageGRID {}: Checking lifecycle policies...",
      "StorageGRID {}: Checking multipart uploads...",
      "StorageGRID {}: Checking old object versions..."}},
    {scality, "scality", "ScalityScanner", "Scality", "Scality", "us-east-1", "", "scality-static-aksk",
     {{"scality_bucket_empty", "Empty Buckets", "Find Scality buckets with no objects."},
      {"scality_lifecycle_missing", "Missing Lifecycle Policies", "Find Scality buckets without lifecycle rules."},
      {"scality_multipart_orphan", "Orphan Multipart Uploads", "Find incomplete multipart uploads that may incur storage cost."},
      {"scality_old_versions", "Old Object Versions", "Find Scality object versions older than 30 days."}},
     {"Scality {}: Checking empty buckets...",
      "Scality {}: Checking lifecycle policies...",
      "Scality {}: Checking multipart uploads...",
      "Scality {}: Checking old object versions..."}},
    {hcp, "hcp", "HcpScanner", "Hitachi HCP", "HCP", "us-east-1", "", "hcp-static-aksk",
     {{"hcp_bucket_empty", "Empty Buckets", "Find Hitachi HCP buckets with no objects."},
      {"hcp_lifecycle_missing", "Missing Lifecycle Policies", "Find Hitachi HCP buckets without lifecycle rules."},
      {"hcp_multipart_orphan", "Orphan Multipart Uploads", "Find incomplete multipart uploads that may incur storage cost."},
      {"hcp_old_versions", "Old Object Versions", "Find Hitachi HCP object versions older than 30 days."}},
     {"HCP {}: Checking empty buckets...",
      "HCP {}: Checking lifecycle policies...",
      "HCP {}: Checking multipart uploads...",
      "HCP {}: Checking old object versions..."}},
    {qumulo, "qumulo", "QumuloScanner", "Qumulo", "Qumulo", "us-east-1", "", "qumulo-static-aksk",
     {{"qumulo_bucket_empty", "Empty Buckets", "Find Qumulo buckets with no objects."},
      {"qumulo_lifecycle_missing", "Missing Lifecycle Policies", "Find Qumulo buckets without lifecycle rules."},
      {"qumulo_multipart_orphan", "Orphan Multipart Uploads", "Find incomplete multipart uploads that may incur storage cost."},
      {"qumulo_old_versions", "Old Object Versions", "Find Qumulo object versions older than 30 days."}},
     {"Qumulo {}: Checking empty buckets...",
      "Qumulo {}: Checking lifecycle policies...",
      "Qumulo {}: Checking multipart uploads...",
      "Qumulo {}: Checking old object versions..."}},
    {nutanix, "nutanix", "NutanixScanner", "Nutanix Objects", "Nutanix", "us-east-1", "", "nutanix-static-aksk",
     {{"nutanix_bucket_empty", "Empty Buckets", "Find Nutanix Objects buckets with no objects."},
      {"nutanix_lifecycle_missing", "Missing Lifecycle Policies", "Find Nutanix Objects buckets without lifecycle rules."},
      {"nutanix_multipart_orphan", "Orphan Multipart Uploads", "Find incomplete multipart uploads that may incur storage cost."},
      {"nutanix_old_versions", "Old Object Versions", "Find Nutanix Objects versions older than 30 days."}},
     {"Nutanix {}: Checking empty buckets...",
      "Nutanix {}: Checking lifecycle policies...",
      "Nutanix {}: Checking multipart uploads...",
      "Nutanix {}: Checking old object versions..."}},
    {flashblade, "flashblade", "FlashbladeScanner", "Pure Storage FlashBlade", "FlashBlade", "us-east-1", "", "flashblade-static-aksk",
     {{"flashblade_bucket_empty", "Empty Buckets", "Find FlashBlade buckets with no objects."},
      {"flashblade_lifecycle_missing", "Missing Lifecycle Policies", "Find FlashBlade buckets without lifecycle rules."},
      {"flashblade_multipart_orphan", "Orphan Multipart Uploads", "Find incomplete multipart uploads that may incur storage cost."},
      {"flashblade_old_versions", "Old Object Versions", "Find FlashBlade object versions older than 30 days."}},
     {"FlashBlade {}: Checking empty buckets...",
      "FlashBlade {}: Checking lifecycle policies...",
      "FlashBlade {}: Checking multipart uploads...",
      "FlashBlade {}: Checking old object versions..."}},
    {greenlake, "greenlake", "GreenlakeScanner", "HPE GreenLake", "GreenLake", "us-east-1", "", "greenlake-static-aksk",
     {{"greenlake_bucket_empty", "Empty Buckets", "Find HPE GreenLake buckets with no objects."},
      {"greenlake_lifecycle_missing", "Missing Lifecycle Policies", "Find HPE GreenLake buckets without lifecycle rules."},
      {"greenlake_multipart_orphan", "Orphan Multipart Uploads", "Find incomplete multipart uploads that may incur storage cost."},
      {"greenlake_old_versions", "Old Object Versions", "Find HPE GreenLake object versions older than 30 days."}},
     {"GreenLake {}: Checking empty buckets...",
      "GreenLake {}: Checking lifecycle policies...",
      "GreenLake {}: Checking multipart uploads...",
      "GreenLake {}: Checking old object versions..."}},
};
// clang-format on
}  // namespace store_member_rows
using store_member_rows::kStoreMembers;
static_assert([] {
  for (std::size_t i = 0; i < std::size(kStoreMembers); ++i)
    if (static_cast<std::size_t>(kStoreMembers[i].id) != i) return false;
  return true;
}());
// Each rule id is the member's key, "_" and the check's name; each progress text begins with
// the member's progress name.
static_assert([] {
  for (const auto& member : kStoreMembers) {
    for (const auto& rule : member.rules)
      if (!rule.id.starts_with(member.key) || !rule.id.substr(member.key.size()).starts_with("_")) return false;
    for (std::string_view progress : member.progress)
      if (!progress.starts_with(member.progress_name) ||
          !progress.substr(member.progress_name.size()).starts_with(" {}: "))
        return false;
  }
  return true;
}());

std::span<const StoreMember> store_members();
constexpr const StoreMember& store_member(StoreMemberId id) { return kStoreMembers[static_cast<std::size_t>(id)]; }
// The member of a provider key (exact); null for any other key.
const StoreMember* find_store_member(std::string_view key);

}  // namespace veydrin::s3_compatible
