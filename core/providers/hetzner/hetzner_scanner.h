#pragma once
// The Hetzner Cloud scanner: one project API token, the Cloud API (version 1) and four checks.
// Each listing follows the page number every answer announces while it moves forward, up to
// page 200, and a longer one leaves what it did not read unjudged; a failing page, or one
// without its list, fails the whole listing. Checks throw on failure: a transport error
// (net::Error) or a runtime_error with the provider's failure text.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/value.h"
#include "core/model/check_result.h"
#include "core/model/wasted_resource.h"
#include "core/net/bearer_api.h"

namespace veydrin::hetzner {

inline constexpr const char* kApiBaseUrl = "https://api.hetzner.cloud";
inline constexpr std::int64_t kLastPage = 200;

class HetznerScanner {
 public:
  // The token is used exactly as given. Sends nothing.
  explicit HetznerScanner(std::string token, const net::ApiOptions& options = {});

  // Seconds since the epoch, UTC; tests pin it to check the 30-day boundary.
  std::function<std::int64_t()> now_seconds = net::unix_now_seconds;

  // Lists every server page; success means the token was accepted.
  void check_auth() const;
  CheckResult judge_servers() const;
  CheckResult judge_volumes() const;
  CheckResult judge_floating_ips() const;
  CheckResult judge_snapshots() const;
  // Every check in order; a failing check adds nothing and never fails the whole.
  std::vector<WastedResource> scan() const;

  json::Value request_page(std::string_view path, std::int64_t page) const;
  // The items of every page under `key`; a listing cut at kLastPage adds to `cut`.
  std::vector<json::Value> list_collection(std::string_view path, std::string_view key,
                                           std::vector<Unjudged>& cut) const;

 private:
  net::BearerApi api_;
};

// meta.pagination.next_page when it is a signed 64-bit integer.
std::optional<std::int64_t> extract_next_page(const json::Value& reply);
// The first server_type.prices[].price_monthly.gross string that reads whole as a number.
std::optional<double> parse_server_monthly_cost(const json::Value& server);

}  // namespace veydrin::hetzner
