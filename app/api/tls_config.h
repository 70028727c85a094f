#pragma once
// The listener's TLS configuration, loaded from the certificate and key files: the chain,
// exactly one private key that matches it, no client certificates, and ALPN offering "h2" then
// "http/1.1" so that one port serves both protocols.
#include <boost/asio/ssl/context.hpp>
#include <memory>

#include "app/api/self_signed_cert.h"

namespace veydrin::api {

// Throws std::runtime_error with the reason ("failed to read ...", "private key format not
// supported", "invalid certificate chain: ...", "the private key does not match the
// certificate: ...").
std::shared_ptr<boost::asio::ssl::context> load_tls_config(const CertificatePaths& paths);

}  // namespace veydrin::api
