#include "core/net/endpoint_overrides.h"

namespace veydrin::net {

void EndpointOverrides::set(std::string_view provider, std::string_view service, std::string base_url) {
  urls_[{std::string(provider), std::string(service)}] = std::move(base_url);
}

std::string EndpointOverrides::base_url(std::string_view provider, std::string_view service,
                                        std::string_view fallback) const {
  auto it = urls_.find(std::pair<std::string, std::string>(provider, service));
  return it == urls_.end() ? std::string(fallback) : it->second;
}

std::map<std::string, std::string> EndpointOverrides::services_of(std::string_view provider) const {
  std::map<std::string, std::string> out;
  for (const auto& [key, url] : urls_)
    if (key.first == provider) out[key.second] = url;
  return out;
}

}  // namespace veydrin::net
