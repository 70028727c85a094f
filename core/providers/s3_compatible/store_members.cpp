#include "core/providers/s3_compatible/store_members.h"

namespace veydrin::s3_compatible {
namespace {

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

std::span<const StoreMember> store_members() { return kStoreMembers; }

const StoreMember* find_store_member(std::string_view key) {
  for (const auto& member : kStoreMembers)
    if (member.key == key) return &member;
  return nullptr;
}

}  // namespace veydrin::s3_compatible
