#pragma once
// The gate in front of every route: OPTIONS and the exact path "/status" pass, everything else
// needs "Bearer <access token>". An address that keeps failing is refused for about a minute.
// The gate faces the network (the default bind host is every interface), so the token is
// compared in constant time and the failure table is bounded.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "app/api/api_message.h"

namespace veydrin::api {

// True when the first Authorization header is "Bearer " and `expected_token`, blanks and tabs
// around the token ignored. An expected token under 24 characters accepts nothing: a
// guessable token would open the API to the network.
bool has_valid_bearer_token(const ApiRequest& request, std::string_view expected_token);

inline constexpr std::size_t min_access_token_length = 24;

// Recent failed attempts per client address: at most 30 within any 60 seconds get 401, later
// ones 429 (not recorded). Entries whose times have all expired are dropped when touched and
// by a sweep once a minute; at most `max_addresses` entries are kept, and at the cap the one
// whose newest failure is oldest goes.
class AuthFailureTable {
 public:
  using Clock = std::function<std::int64_t()>;  // whole Unix seconds
  static constexpr std::int64_t window_seconds = 60;
  static constexpr std::size_t failure_limit = 30;

  explicit AuthFailureTable(Clock clock = {}, std::size_t max_addresses = 4096);

  enum class Verdict { Unauthorized, TooManyFailures };
  // Records one failure of `client_ip` (unless over the limit) and says how to answer.
  Verdict record_failure(const std::string& client_ip);
  // A correct token wipes the address's record.
  void clear(const std::string& client_ip);

  std::size_t size() const;
  // Failures on record for an address (tests and diagnostics).
  std::size_t failures_of(const std::string& client_ip) const;

 private:
  void sweep_locked(std::int64_t now);
  void make_room_locked();

  Clock clock_;
  std::size_t max_addresses_;
  mutable std::shared_mutex mutex_;
  std::unordered_map<std::string, std::deque<std::int64_t>> failures_;
  // The number of entries, kept beside the map so that an admitted request, with nothing on
  // record almost always, need not touch the lock that every connection shares.
  std::atomic<std::size_t> entries_{0};
  std::int64_t last_sweep_ = 0;
};

// The gate: nothing when the request may go on, else the refusal (401 with `WWW-Authenticate:
// Bearer`, or 429). It reads only the request's head, so transports ask it before any body.
std::optional<ApiResponse> enforce_api_access(const ApiRequest& request, std::string_view access_token,
                                              AuthFailureTable& failures);
// The same gate for a caller that has already made the token's test (has_valid_bearer_token).
std::optional<ApiResponse> enforce_api_access_tested(const ApiRequest& request, bool carries_token,
                                                     AuthFailureTable& failures);

}  // namespace veydrin::api
