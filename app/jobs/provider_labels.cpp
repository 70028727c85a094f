#include "app/jobs/provider_labels.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/text/utf8.h"

namespace veydrin::jobs {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 47> kLabels = {{
    {"akamai", "Akamai Connected Cloud"},
    {"alibaba", "Alibaba Cloud"},
    {"aws", "AWS"},
    {"azure", "Azure"},
    {"backblaze", "Backblaze B2"},
    {"baidu", "Baidu AI Cloud"},
    {"ceph", "Ceph RGW (S3-Compatible)"},
    {"civo", "Civo"},
    {"cloudflare", "Cloudflare"},
    {"cloudian", "Cloudian HyperStore (S3)"},
    {"contabo", "Contabo"},
    {"dell", "Dell EMC ECS (S3)"},
    {"digitalocean", "DigitalOcean"},
    {"dreamhost", "DreamHost DreamObjects"},
    {"equinix", "Equinix Metal"},
    {"exoscale", "Exoscale"},
    {"flashblade", "Pure Storage FlashBlade (S3)"},
    {"gcore", "Gcore"},
    {"gcp", "Google Cloud (GCP)"},
    {"googlecloudgcp", "Google Cloud (GCP)"},
    {"greenlake", "HPE GreenLake (S3)"},
    {"hcp", "Hitachi HCP (S3)"},
    {"hetzner", "Hetzner"},
    {"huawei", "Huawei Cloud"},
    {"ibm", "IBM Cloud"},
    {"idrive", "IDrive e2"},
    {"ionos", "IONOS Cloud"},
    {"leaseweb", "Leaseweb"},
    {"linode", "Linode"},
    {"lyve", "Seagate Lyve Cloud"},
    {"minio", "MinIO (S3-Compatible)"},
    {"nutanix", "Nutanix Objects (S3)"},
    {"openstack", "OpenStack"},
    {"oracle", "Oracle Cloud"},
    {"ovh", "OVHcloud"},
    {"qumulo", "Qumulo (S3)"},
    {"rackspace", "Rackspace"},
    {"s3compatible", "Generic S3-Compatible"},
    {"scaleway", "Scaleway"},
    {"scality", "Scality (S3)"},
    {"storagegrid", "NetApp StorageGRID (S3)"},
    {"storj", "Storj DCS"},
    {"tencent", "Tencent Cloud"},
    {"tianyi", "Tianyi Cloud"},
    {"upcloud", "UpCloud"},
    {"volcengine", "Volcengine"},
    {"wasabi", "Wasabi"},
}};

}  // namespace

std::string normalize_provider_key(std::string_view text) {
  std::string key;
  for (char c : text) {
    if (c >= 'A' && c <= 'Z') {
      key += static_cast<char>(c - 'A' + 'a');
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      key += c;
    }
  }
  return key;
}

std::string provider_label(std::string_view text) {
  std::string key = normalize_provider_key(text);
  auto it = std::find_if(kLabels.begin(), kLabels.end(), [&](const auto& row) { return row.first == key; });
  if (it != kLabels.end()) return std::string(it->second);
  auto scalars = text::to_scalars(text);
  if (std::any_of(scalars.begin(), scalars.end(),
                  [](char32_t c) { return text::is_white_space(c) || text::is_uppercase(c); }))
    return std::string(text);
  // A key such as "aws_local": each piece capitalised, joined by blanks.
  std::string label;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of(" -_", start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) {
      if (!label.empty()) label += ' ';
      label += text::capitalize_first(text.substr(start, end - start));
    }
    start = end + 1;
  }
  return label;
}

}  // namespace veydrin::jobs
