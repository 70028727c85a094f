#pragma once
// Where a failed cloud call failed and what the user can try: a stage, a reason code and a hint
// chosen from fixed tables by the error text and the proxy mode.
#include <span>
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

// The first rows of the table: the provider refused the credentials. A text whose lower-cased
// form holds any of a row's fragments gets its reason and hint, the rows tried in this order.
// The window reads the same rows (through the UI contract) for the hint beside a refused login.
struct ProviderAuthRow {
  std::span<const std::string_view> fragments;
  std::string_view reason_code;
  std::string_view hint;
};
namespace auth_fragments {
inline constexpr std::string_view invalid_key[] = {"invalidclienttokenid", "invalid access key",
                                                   "the security token included in the request is invalid"};
inline constexpr std::string_view signature[] = {"signaturedoesnotmatch",
                                                 "request signature we calculated does not match",
                                                 "incomplete signature", "credential should be scoped"};
inline constexpr std::string_view expired[] = {"expiredtoken", "request has expired"};
inline constexpr std::string_view denied[] = {"authfailure", "unauthorizedoperation", "access denied",
                                              "not authorized"};
}  // namespace auth_fragments
inline constexpr ProviderAuthRow kProviderAuthRows[] = {
    {auth_fragments::invalid_key, "invalid_access_key",
     "Credentials were rejected by the provider. Verify access key and secret."},
    {auth_fragments::signature, "signature_mismatch",
     "Signature verification failed. Verify secret key, region, and local system time."},
    {auth_fragments::expired, "token_expired", "Credential token is expired. Refresh credentials and retry."},
    {auth_fragments::denied, "access_denied",
     "Credentials are valid but missing required permissions for this API call."},
};

}  // namespace veydrin::jobs
