#pragma once
// Where a failed cloud call failed and what the user can try: a stage, a reason code and a hint
// chosen from fixed tables by the error text and the proxy mode.
#include <string>
#include <string_view>

namespace veydrin::jobs {

struct ConnectivityFailure {
  std::string stage;
  std::string reason_code;
  std::string hint;

  bool operator==(const ConnectivityFailure&) const = default;
};

ConnectivityFailure classify_cloud_connectivity_failure(std::string_view error, std::string_view proxy_mode);

}  // namespace veydrin::jobs
