#pragma once
// Hashes, HMACs and encodings shared by every request signer (OpenSSL underneath). Digests are
// raw bytes in a std::string; the *_hex forms are lower-case hexadecimal.
#include <memory>
#include <string>
#include <string_view>

struct evp_pkey_st;

namespace veydrin::net {

std::string sha256(std::string_view data);
std::string sha256_hex(std::string_view data);
std::string hmac_sha256(std::string_view key, std::string_view data);
std::string sha1(std::string_view data);
std::string hmac_sha1(std::string_view key, std::string_view data);

std::string hex(std::string_view bytes);
std::string base64(std::string_view bytes);
// The URL-safe alphabet of RFC 4648 section 5, without padding (JSON Web Signatures).
std::string base64url(std::string_view bytes);

// An RSA private key read from PEM: PKCS#1 ("BEGIN RSA PRIVATE KEY") or unencrypted PKCS#8
// ("BEGIN PRIVATE KEY"). Immutable once read; copies share the key.
class RsaPrivateKey {
 public:
  // Throws std::runtime_error "invalid RSA private key: ..." for text that holds no such key.
  static RsaPrivateKey from_pem(std::string_view pem);
  // RSASSA-PKCS1-v1_5 with SHA-256 over `data`: raw signature bytes.
  std::string sign_sha256(std::string_view data) const;

 private:
  explicit RsaPrivateKey(std::shared_ptr<evp_pkey_st> key) : key_(std::move(key)) {}
  std::shared_ptr<evp_pkey_st> key_;
};

// A compact JSON Web Signature with RS256: base64url(header).base64url(payload).base64url(sig).
std::string sign_jws_rs256(std::string_view header_json, std::string_view payload_json, const RsaPrivateKey& key);

}  // namespace veydrin::net
