#include "app/jobs/connectivity_failure.h"

#include <gtest/gtest.h>

namespace veydrin::jobs {
namespace {

TEST(ConnectivityFailure, RowsInOrderWithTheProxyMode) {
  struct Case {
    const char* error;
    const char* mode;
    const char* stage;
    const char* reason;
  };
  const Case cases[] = {
      {"InvalidClientTokenId: bad", "none", "provider_auth", "invalid_access_key"},
      {"SignatureDoesNotMatch", "custom", "provider_auth", "signature_mismatch"},
      {"ExpiredToken", "none", "provider_auth", "token_expired"},
      {"UnauthorizedOperation", "none", "provider_auth", "access_denied"},
      {"operation timed out via proxy", "custom", "proxy_connect", "network_timeout"},
      {"operation timed out via proxy", "none", "target_connect", "network_timeout"},
      {"operation timed out", "Custom", "target_connect", "network_timeout"},
      {"dns error: failed to lookup", "custom", "target_dns", "dns_resolution_failed"},
      {"Connection refused", "custom", "proxy_connect", "connection_refused"},
      {"connection refused", "system", "target_connect", "connection_refused"},
      {"TLS: unexpected EOF", "custom", "proxy_tunnel", "proxy_tls_eof"},
      {"ssl eof", "none", "target_tls", "tls_eof_handshake"},
      {"invalid certificate", "none", "target_tls", "tls_handshake_failed"},
      {"invalid certificate", "custom", "proxy_tunnel", "tls_handshake_failed"},
      {"proxy CONNECT aborted", "none", "proxy_connect", "proxy_connect_failed"},
      {"dispatch failure", "custom", "proxy_tunnel", "dispatch_failure"},
      {"dispatch failure", "none", "target_connect", "dispatch_failure"},
      {"AccessDenied", "none", "provider_request", "request_failed"},
  };
  for (const auto& c : cases) {
    auto r = classify_cloud_connectivity_failure(c.error, c.mode);
    EXPECT_EQ(r.stage, c.stage) << c.error << " / " << c.mode;
    EXPECT_EQ(r.reason_code, c.reason) << c.error << " / " << c.mode;
  }
  EXPECT_EQ(classify_cloud_connectivity_failure("  Weird Failure  ", "none").hint,
            "Provider request failed: Weird Failure");
  EXPECT_EQ(classify_cloud_connectivity_failure("", "none").hint, "Provider request failed: ");
  EXPECT_EQ(classify_cloud_connectivity_failure("timed out", "none").hint,
            "Network timeout occurred before the provider responded. Verify proxy and outbound connectivity.");
}

}  // namespace
}  // namespace veydrin::jobs
