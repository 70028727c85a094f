#pragma once
// The S3-compatible object stores the program scans: one row per store product or kind of store.
// The stores share one scanner (store_scanner.h); a row holds all that sets one store apart.
#include <cstddef>
#include <iterator>
#include <span>
#include <string>
#include <string_view>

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
inline constexpr StoreMember kStoreMembers[] = {
    {wasabi, "wasabi", "WasabiScanner", "Wasabi", "Wasabi", "us-east-1", "https://s3.{region}.wasabisys.com",
     "wasabi-static-aksk"},
    {backblaze, "backblaze", "BackblazeScanner", "Backblaze B2", "Backblaze", "us-west-004",
     "https://s3.{region}.backblazeb2.com", "backblaze-static-aksk"},
    {idrive, "idrive", "IdriveScanner", "IDrive e2", "IDrive e2", "us-east-1", "", "idrive-static-aksk"},
    {storj, "storj", "StorjScanner", "Storj DCS", "Storj DCS", "us-east-1", "https://gateway.storjshare.io",
     "storj-static-aksk", false},
    {dreamhost, "dreamhost", "DreamhostScanner", "DreamHost DreamObjects", "DreamHost", "us-east-1",
     "https://objects-{region}.dream.io", "dreamhost-static-aksk"},
    {cloudian, "cloudian", "CloudianScanner", "Cloudian HyperStore", "Cloudian", "us-east-1", "",
     "cloudian-static-aksk"},
    {generic_s3, "s3compatible", "GenericS3Scanner", "Generic S3-Compatible", "Generic S3", "us-east-1", "",
     "generic-s3-static-aksk"},
    {minio, "minio", "MinioScanner", "MinIO", "MinIO", "us-east-1", "http://localhost:9000", "minio-static-aksk"},
    {ceph, "ceph", "CephScanner", "Ceph RGW", "Ceph RGW", "us-east-1", "http://localhost:7480", "ceph-static-aksk"},
    {lyve, "lyve", "LyveScanner", "Seagate Lyve Cloud", "Lyve Cloud", "us-west-1",
     "https://s3.{region}.lyvecloud.seagate.com", "lyve-static-aksk"},
    {dell, "dell", "DellScanner", "Dell EMC ECS", "Dell ECS", "us-east-1", "", "dell-ecs-static-aksk"},
    {storagegrid, "storagegrid", "StoragegridScanner", "NetApp StorageGRID", "StorageGRID", "us-east-1", "",
     "storagegrid-static-aksk"},
    {scality, "scality", "ScalityScanner", "Scality", "Scality", "us-east-1", "", "scality-static-aksk"},
    {hcp, "hcp", "HcpScanner", "Hitachi HCP", "HCP", "us-east-1", "", "hcp-static-aksk"},
    {qumulo, "qumulo", "QumuloScanner", "Qumulo", "Qumulo", "us-east-1", "", "qumulo-static-aksk"},
    {nutanix, "nutanix", "NutanixScanner", "Nutanix Objects", "Nutanix", "us-east-1", "", "nutanix-static-aksk"},
    {flashblade, "flashblade", "FlashbladeScanner", "Pure Storage FlashBlade", "FlashBlade", "us-east-1", "",
     "flashblade-static-aksk"},
    {greenlake, "greenlake", "GreenlakeScanner", "HPE GreenLake", "GreenLake", "us-east-1", "",
     "greenlake-static-aksk"},
};
}  // namespace store_member_rows
using store_member_rows::kStoreMembers;
static_assert([] {
  for (std::size_t i = 0; i < std::size(kStoreMembers); ++i)
    if (static_cast<std::size_t>(kStoreMembers[i].id) != i) return false;
  return true;
}());

std::span<const StoreMember> store_members();
constexpr const StoreMember& store_member(StoreMemberId id) { return kStoreMembers[static_cast<std::size_t>(id)]; }
// The member of a provider key (exact); null for any other key.
const StoreMember* find_store_member(std::string_view key);

}  // namespace veydrin::s3_compatible
