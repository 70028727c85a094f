#pragma once
// The Scaleway scanner: one API token, the Instance API (version 1) and the Block Storage API
// (version 1) read zone by zone, and four checks. Each listing reads one zone page by page (100
// items a page, at most net::kMaxApiPages); a zone whose listing fails, or answers without its
// list, leaves that zone unjudged and the other zones are judged. The Block Storage API is asked
// only in the zones it offers. A resource whose state is not given is unjudged.
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/value.h"
#include "core/model/check_result.h"
#include "core/model/wasted_resource.h"
#include "core/net/bearer_api.h"

namespace veydrin::scaleway {

inline constexpr const char* kApiBaseUrl = "https://api.scaleway.com";
inline constexpr int kPageSize = 100;

class ScalewayScanner {
 public:
  // `zones`: zone names separated by commas; none gives fr-par-1, nl-ams-1 and pl-waw-1. The
  // token is used exactly as given. Sends nothing.
  ScalewayScanner(std::string token, std::string_view zones, const net::ApiOptions& options = {});

  const std::vector<std::string>& zones() const { return zones_; }
  // Seconds since the epoch, UTC; tests pin it to check the 30-day boundary.
  std::function<std::int64_t()> now_seconds = net::unix_now_seconds;

  // Succeeds at the first zone that answers a one-server listing.
  void check_auth() const;
  CheckResult judge_servers() const;
  // Instance and Block Storage volumes that nothing references and that are available.
  CheckResult judge_volumes() const;
  CheckResult judge_ips() const;
  // Instance and Block Storage snapshots that no image is made of and nothing references.
  CheckResult judge_snapshots() const;
  // Every check in order; a failing check adds nothing and never fails the whole.
  std::vector<WastedResource> scan() const;

  json::Value request_json(std::string_view target) const;
  // Every item of an Instance API listing of one zone.
  std::vector<json::Value> list_zone_resource(std::string_view zone, std::string_view resource) const;

 private:
  // Every item under `key` of the listing at `path`, `size_param` naming the page size and
  // `filter` any further query.
  std::vector<json::Value> list_zone(const std::string& path, std::string_view key, std::string_view size_param,
                                     std::string_view filter = {}) const;
  // The snapshots the zone's own images are made of.
  std::set<std::string> image_snapshot_ids(std::string_view zone) const;

  std::string token_;
  std::vector<std::string> zones_;
  std::string base_url_;
  net::Route route_;
  net::Limits limits_;
  net::HttpClient client_;
};

}  // namespace veydrin::scaleway
