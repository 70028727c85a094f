#include "tests/support/fake_cloud_tokens.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <memory>
#include <regex>
#include <stdexcept>

#include "core/json/value.h"
#include "core/net/url.h"

namespace veydrin::testing {
namespace {

std::string bio_text(BIO* bio) {
  char* data = nullptr;
  long size = BIO_get_mem_data(bio, &data);
  return std::string(data, static_cast<std::size_t>(size));
}

std::string form_value(const std::string& body, std::string_view key) {
  for (const auto& [k, v] : net::decode_query(body))
    if (k == key) return v;
  return {};
}

FakeResponse json_answer(int status, const json::Value& body) {
  return FakeResponse::text(status, json::dump(body), "application/json");
}

}  // namespace

RsaTestKey RsaTestKey::create(int bits) {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_RSA_gen(static_cast<unsigned>(bits)), &EVP_PKEY_free);
  if (!key) throw std::runtime_error("RSA key generation failed");
  RsaTestKey out;
  auto write = [&](auto&& fn) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    if (fn(bio.get()) != 1) throw std::runtime_error("PEM writing failed");
    return bio_text(bio.get());
  };
  out.pkcs8_pem =
      write([&](BIO* b) { return PEM_write_bio_PrivateKey(b, key.get(), nullptr, nullptr, 0, nullptr, nullptr); });
  out.pkcs1_pem = write([&](BIO* b) {
    return PEM_write_bio_PrivateKey_traditional(b, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
  });
  out.public_pem = write([&](BIO* b) { return PEM_write_bio_PUBKEY(b, key.get()); });
  return out;
}

std::string base64url_decode(std::string_view text) {
  std::string standard(text);
  for (char& c : standard) c = c == '-' ? '+' : c == '_' ? '/' : c;
  while (standard.size() % 4) standard += '=';
  std::string out(standard.size() / 4 * 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(standard.data()), static_cast<int>(standard.size()));
  if (n < 0) return {};
  std::size_t pad = standard.size() - standard.find_last_not_of('=') - 1;
  out.resize(static_cast<std::size_t>(n) - pad);
  return out;
}

std::optional<VerifiedJwt> verify_rs256(std::string_view jws, const std::string& public_pem) {
  auto first = jws.find('.');
  auto second = jws.find('.', first == std::string_view::npos ? 0 : first + 1);
  if (first == std::string_view::npos || second == std::string_view::npos) return std::nullopt;
  std::string_view signed_part = jws.substr(0, second);
  std::string signature = base64url_decode(jws.substr(second + 1));
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(public_pem.data(), static_cast<int>(public_pem.size())),
                                                &BIO_free);
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr),
                                                          &EVP_PKEY_free);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!key || EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1) return std::nullopt;
  if (EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                       reinterpret_cast<const unsigned char*>(signed_part.data()), signed_part.size()) != 1)
    return std::nullopt;
  return VerifiedJwt{base64url_decode(jws.substr(0, first)),
                     base64url_decode(jws.substr(first + 1, second - first - 1))};
}

void serve_azure_token(FakeHttpServer& server, const std::string& tenant, const std::string& client_id,
                       const std::string& secret, const std::string& token) {
  server.on("POST", "/" + tenant + "/oauth2/v2.0/token", [=](const FakeRequest& r) {
    bool accepted = r.header("Content-Type") == "application/x-www-form-urlencoded" &&
                    form_value(r.body, "grant_type") == "client_credentials" &&
                    form_value(r.body, "client_id") == client_id && form_value(r.body, "client_secret") == secret &&
                    form_value(r.body, "scope").ends_with("/.default");
    if (!accepted)
      return json_answer(401,
                         {{"error", "invalid_client"}, {"error_description", "AADSTS7000215: Invalid client secret"}});
    return json_answer(200, {{"token_type", "Bearer"}, {"expires_in", 3599}, {"access_token", token}});
  });
}

void serve_gcp_token(FakeHttpServer& server, const std::string& path, const std::string& public_pem,
                     const std::string& client_email, const std::string& token) {
  const std::string audience = server.base_url() + path;
  server.on("POST", path, [=](const FakeRequest& r) {
    auto refuse = [](const char* why) {
      return json_answer(400, {{"error", "invalid_grant"}, {"error_description", why}});
    };
    if (form_value(r.body, "grant_type") != "urn:ietf:params:oauth:grant-type:jwt-bearer")
      return refuse("unsupported grant");
    auto jwt = verify_rs256(form_value(r.body, "assertion"), public_pem);
    if (!jwt) return refuse("Invalid JWT Signature.");
    if (jwt->header != R"({"alg":"RS256","typ":"JWT"})") return refuse("bad header");
    static const std::regex claims(
        R"re(\{"iss":"([^"]*)","scope":"([^"]*)","aud":"([^"]*)","exp":(\d+),"iat":(\d+)\})re");
    std::smatch m;
    if (!std::regex_match(jwt->payload, m, claims)) return refuse("claims out of order");
    if (m[1].str() != client_email || m[2].str() != "https://www.googleapis.com/auth/cloud-platform" ||
        m[3].str() != audience || std::stoll(m[4].str()) - std::stoll(m[5].str()) != 3600)
      return refuse("Invalid JWT claims.");
    return json_answer(200, {{"access_token", token}, {"expires_in", 3599}, {"token_type", "Bearer"}});
  });
}

std::string gcp_key_json(const FakeHttpServer& server, const std::string& path, const std::string& private_pem,
                         const std::string& project_id, const std::string& client_email) {
  return json::dump({{"type", "service_account"},
                     {"project_id", project_id},
                     {"private_key_id", "k1"},
                     {"private_key", private_pem},
                     {"client_email", client_email},
                     {"token_uri", server.base_url() + path}});
}

}  // namespace veydrin::testing
