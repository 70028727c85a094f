#pragma once
// Token endpoints of the large clouds on the fake HTTP server, and RSA keys made at test time.
// The Google token route checks the signed assertion on its own with OpenSSL (header, claim
// order, lifetime, signature), never with the program's signer.
#include <optional>
#include <string>
#include <string_view>

#include "tests/support/fake_http_server.h"

namespace veydrin::testing {

struct RsaTestKey {
  std::string pkcs1_pem;  // BEGIN RSA PRIVATE KEY
  std::string pkcs8_pem;  // BEGIN PRIVATE KEY
  std::string public_pem;
  static RsaTestKey create(int bits = 2048);
};

struct VerifiedJwt {
  std::string header;   // JSON text as signed
  std::string payload;  // JSON text as signed
};
// The parts of an RS256 compact JWS whose signature the public key verifies, else nullopt.
std::optional<VerifiedJwt> verify_rs256(std::string_view jws, const std::string& public_pem);
std::string base64url_decode(std::string_view text);

// POST /{tenant}/oauth2/v2.0/token: the token for a client-credentials form with this client
// id and secret (compared after form decoding), else 401 with an OAuth error body.
void serve_azure_token(FakeHttpServer& server, const std::string& tenant, const std::string& client_id,
                       const std::string& secret, const std::string& token);

// POST {path}: the token for a jwt-bearer grant whose assertion has exactly the header
// {"alg":"RS256","typ":"JWT"}, the claims iss, scope, aud, exp, iat in that order with
// exp - iat = 3600 and `iss` equal to `client_email`, signed by the key; else 400 invalid_grant.
void serve_gcp_token(FakeHttpServer& server, const std::string& path, const std::string& public_pem,
                     const std::string& client_email, const std::string& token);

// A service-account key document whose token_uri is the server's `path`.
std::string gcp_key_json(const FakeHttpServer& server, const std::string& path, const std::string& private_pem,
                         const std::string& project_id, const std::string& client_email);

}  // namespace veydrin::testing
