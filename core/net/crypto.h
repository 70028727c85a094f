#pragma once
// Hashes, HMACs and encodings shared by every request signer (OpenSSL underneath). Digests are
// raw bytes in a std::string; the *_hex forms are lower-case hexadecimal.
#include <string>
#include <string_view>

namespace veydrin::net {

std::string sha256(std::string_view data);
std::string sha256_hex(std::string_view data);
std::string hmac_sha256(std::string_view key, std::string_view data);
std::string sha1(std::string_view data);
std::string hmac_sha1(std::string_view key, std::string_view data);

std::string hex(std::string_view bytes);
std::string base64(std::string_view bytes);

}  // namespace veydrin::net
