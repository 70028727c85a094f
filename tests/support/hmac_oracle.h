#pragma once
// An independent webhook signature: "sha256=" and the hex HMAC-SHA256 computed by OpenSSL's
// one-shot HMAC(), for receivers that check our signer without calling it.
#include <string>
#include <string_view>

namespace veydrin::testing {

std::string openssl_webhook_signature(std::string_view secret, std::string_view signed_text);

}  // namespace veydrin::testing
