#pragma once
// Where tests send a provider's calls instead of its public addresses: one base address per
// provider key and service ("aws"/"ec2", "azure"/"management", "gcp"/"compute", "digitalocean"/
// "api"). The program itself runs with an empty map; every lookup then gives the fallback.
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace veydrin::net {

// The service name of a provider that has one API address.
inline constexpr std::string_view kApiService = "api";

class EndpointOverrides {
 public:
  void set(std::string_view provider, std::string_view service, std::string base_url);
  // The base address for the service, or `fallback` when none is set.
  std::string base_url(std::string_view provider, std::string_view service, std::string_view fallback) const;
  // Service -> base address, for a provider whose client takes the whole map (AWS).
  std::map<std::string, std::string> services_of(std::string_view provider) const;
  bool empty() const { return urls_.empty(); }

 private:
  std::map<std::pair<std::string, std::string>, std::string, std::less<>> urls_;
};

}  // namespace veydrin::net
