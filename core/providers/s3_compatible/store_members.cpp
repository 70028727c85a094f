#include "core/providers/s3_compatible/store_members.h"

namespace veydrin::s3_compatible {
namespace {

using enum StoreMemberId;

constexpr StoreMember kMembers[] = {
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

bool is_dns_label(std::string_view text) {
  if (text.empty() || text.size() > 63 || text.front() == '-' || text.back() == '-') return false;
  for (char c : text)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-')) return false;
  return true;
}

}  // namespace

std::string StoreMember::default_endpoint_for(std::string_view region) const {
  std::string endpoint(default_endpoint);
  auto slot = endpoint.find("{region}");
  if (slot == std::string::npos) return endpoint;
  if (!is_dns_label(region)) return "";
  return endpoint.replace(slot, 8, region);
}

std::span<const StoreMember> store_members() { return kMembers; }

const StoreMember& store_member(StoreMemberId id) { return kMembers[static_cast<std::size_t>(id)]; }

const StoreMember* find_store_member(std::string_view key) {
  for (const auto& member : kMembers)
    if (member.key == key) return &member;
  return nullptr;
}

}  // namespace veydrin::s3_compatible
