#include "tests/support/exoscale_v2_verifier.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <map>
#include <vector>

namespace veydrin::testing {
namespace {

std::string base64(const unsigned char* bytes, unsigned int length) {
  std::string out(4 * ((length + 2) / 3), '\0');
  int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes, static_cast<int>(length));
  out.resize(static_cast<std::size_t>(written));
  return out;
}

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (true) {
    auto end = text.find(separator, at);
    out.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) return out;
    at = end + 1;
  }
}

// Query arguments as sent, decoded only where a test needs it: none of ours carry escapes.
std::map<std::string, std::string> query_arguments(const std::string& query) {
  std::map<std::string, std::string> out;
  if (query.empty()) return out;
  for (const auto& pair : split(query, '&')) {
    auto eq = pair.find('=');
    out[pair.substr(0, eq)] = eq == std::string::npos ? "" : pair.substr(eq + 1);
  }
  return out;
}

}  // namespace

bool exoscale_v2_signed_by(const FakeRequest& request, const std::string& api_key, const std::string& secret,
                           std::int64_t now) {
  auto header = request.header("Authorization");
  const std::string scheme = "EXO2-HMAC-SHA256 ";
  if (!header || !header->starts_with(scheme)) return false;
  std::map<std::string, std::string> parts;
  for (const auto& part : split(header->substr(scheme.size()), ',')) {
    auto eq = part.find('=');
    if (eq == std::string::npos) return false;
    parts[part.substr(0, eq)] = part.substr(eq + 1);
  }
  if (parts["credential"] != api_key || parts["signature"].empty() || parts["expires"].empty()) return false;
  if (std::stoll(parts["expires"]) <= now) return false;
  auto arguments = query_arguments(request.query);
  std::string values;
  std::size_t listed = 0;
  if (parts.contains("signed-query-args")) {
    for (const auto& name : split(parts["signed-query-args"], ';')) {
      if (!arguments.contains(name)) return false;
      values += arguments[name];
      ++listed;
    }
  }
  if (listed != arguments.size()) return false;
  std::string message =
      request.method + " " + request.path + "\n" + request.body + "\n" + values + "\n\n" + parts["expires"];
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
       reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest, &length);
  return base64(digest, length) == parts["signature"];
}

}  // namespace veydrin::testing
