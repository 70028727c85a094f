#pragma once
// The certificate of the HTTPS listener: made once (ECDSA P-256, self-signed, valid 1975-4096,
// names: localhost, 127.0.0.1, ::1, the bind host and the primary local address), kept as two
// PEM files in the application data folder and reused while both are non-empty. The key file is
// readable by this user only.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace veydrin::api {

struct CertificatePaths {
  std::filesystem::path cert;
  std::filesystem::path key;
};

using PrimaryAddressProbe = std::function<std::optional<std::string>()>;

// The certificate and key files, made when missing or empty; the error text on failure.
std::variant<CertificatePaths, std::string> ensure_local_api_self_signed_cert(const std::filesystem::path& data_dir,
                                                                              std::string_view bind_host,
                                                                              const PrimaryAddressProbe& probe = {});

// The certificate's names, sorted in byte order and without duplicates.
std::vector<std::string> certificate_names(std::string_view bind_host, const std::optional<std::string>& primary);

// The address of the interface that would carry traffic to the Internet (a UDP socket is
// connected, which sends nothing); nothing when there is no route.
std::optional<std::string> probe_primary_local_address();

}  // namespace veydrin::api
