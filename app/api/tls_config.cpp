#include "app/api/tls_config.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace veydrin::api {

namespace {

std::string openssl_error_text() {
  char text[256] = "unknown error";
  if (unsigned long code = ERR_get_error()) ERR_error_string_n(code, text, sizeof text);
  ERR_clear_error();
  return text;
}

// Private keys of the forms the key file may hold.
int count_private_keys(const std::string& pem) {
  int count = 0;
  for (std::string_view label :
       {"-----BEGIN PRIVATE KEY-----", "-----BEGIN RSA PRIVATE KEY-----", "-----BEGIN EC PRIVATE KEY-----"}) {
    for (std::size_t at = pem.find(label); at != std::string::npos; at = pem.find(label, at + 1)) ++count;
  }
  return count;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("failed to read " + path.string());
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

int select_alpn(SSL*, const unsigned char** out, unsigned char* out_length, const unsigned char* in,
                unsigned int in_length, void*) {
  static const unsigned char ours[] = "\x02h2\x08http/1.1";
  unsigned char* selected = nullptr;
  if (SSL_select_next_proto(&selected, out_length, ours, sizeof ours - 1, in, in_length) != OPENSSL_NPN_NEGOTIATED) {
    return SSL_TLSEXT_ERR_NOACK;
  }
  *out = selected;
  return SSL_TLSEXT_ERR_OK;
}

}  // namespace

std::shared_ptr<boost::asio::ssl::context> load_tls_config(const CertificatePaths& paths) {
  auto context = std::make_shared<boost::asio::ssl::context>(boost::asio::ssl::context::tls_server);
  // Both files are read first, so an unreadable one is named before OpenSSL opens them.
  read_file(paths.cert);
  const std::string key_pem = read_file(paths.key);
  if (count_private_keys(key_pem) != 1) throw std::runtime_error("private key format not supported");
  SSL_CTX* native = context->native_handle();
  if (SSL_CTX_use_certificate_chain_file(native, paths.cert.c_str()) != 1) {
    throw std::runtime_error("invalid certificate chain: " + openssl_error_text());
  }
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(key_pem.data(), static_cast<int>(key_pem.size())),
                                                &BIO_free);
  EVP_PKEY* key = PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr);
  if (!key) throw std::runtime_error("private key format not supported");
  const bool used = SSL_CTX_use_PrivateKey(native, key) == 1;
  EVP_PKEY_free(key);
  if (!used || SSL_CTX_check_private_key(native) != 1) {
    throw std::runtime_error("the private key does not match the certificate: " + openssl_error_text());
  }
  SSL_CTX_set_verify(native, SSL_VERIFY_NONE, nullptr);
  SSL_CTX_set_alpn_select_cb(native, &select_alpn, nullptr);
  return context;
}

}  // namespace veydrin::api
