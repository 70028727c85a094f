#include "app/api/self_signed_cert.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <set>
#include <system_error>

#include "app/base/startup_log.h"
#include "core/text/utf8.h"

namespace veydrin::api {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view cert_file_name = "local-api-cert.pem";
constexpr std::string_view key_file_name = "local-api-key.pem";
constexpr char subject_name[] = "Veydrin local API (self-signed)";
// Any public IPv4 address serves: connecting a UDP socket only picks the outgoing interface.
constexpr char route_probe_address[] = "1.1.1.1";

template <class T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using Bio = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
void free_names(GENERAL_NAMES* names) { GENERAL_NAMES_free(names); }
using Names = std::unique_ptr<GENERAL_NAMES, Deleter<GENERAL_NAMES, free_names>>;

struct OpensslError : std::runtime_error {
  explicit OpensslError(std::string_view step) : std::runtime_error(describe(step)) {}
  static std::string describe(std::string_view step) {
    char text[256] = "unknown error";
    if (unsigned long code = ERR_get_error()) ERR_error_string_n(code, text, sizeof text);
    ERR_clear_error();
    return std::string(step) + ": " + text;
  }
};

void check(bool ok, std::string_view step) {
  if (!ok) throw OpensslError(step);
}

bool is_ip_address(const std::string& name) {
  unsigned char buffer[sizeof(in6_addr)];
  return inet_pton(AF_INET, name.c_str(), buffer) == 1 || inet_pton(AF_INET6, name.c_str(), buffer) == 1;
}

std::string pem_of(const std::function<int(BIO*)>& write) {
  Bio bio(BIO_new(BIO_s_mem()));
  check(bio && write(bio.get()) == 1, "PEM encoding");
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(size));
}

std::pair<std::string, std::string> generate(const std::vector<std::string>& names) {
  Key key(EVP_EC_gen("P-256"));
  check(key != nullptr, "key generation");
  Cert cert(X509_new());
  check(cert != nullptr, "certificate");
  check(X509_set_version(cert.get(), 2) == 1, "version");
  unsigned char serial[16];
  check(RAND_bytes(serial, sizeof serial) == 1, "serial");
  serial[0] &= 0x7f;  // a positive serial number
  BIGNUM* serial_number = BN_bin2bn(serial, sizeof serial, nullptr);
  check(serial_number && BN_to_ASN1_INTEGER(serial_number, X509_get_serialNumber(cert.get())), "serial");
  BN_free(serial_number);
  check(ASN1_TIME_set_string_X509(X509_getm_notBefore(cert.get()), "19750101000000Z") == 1, "validity");
  check(ASN1_TIME_set_string_X509(X509_getm_notAfter(cert.get()), "40960101000000Z") == 1, "validity");
  X509_NAME* subject = X509_get_subject_name(cert.get());
  check(X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(subject_name),
                                   -1, -1, 0) == 1,
        "subject");
  check(X509_set_issuer_name(cert.get(), subject) == 1, "issuer");
  check(X509_set_pubkey(cert.get(), key.get()) == 1, "public key");

  Names alt(GENERAL_NAMES_new());
  for (const std::string& name : names) {
    GENERAL_NAME* entry = GENERAL_NAME_new();
    check(entry != nullptr, "subject alternative name");
    sk_GENERAL_NAME_push(alt.get(), entry);
    if (is_ip_address(name)) {
      ASN1_OCTET_STRING* ip = a2i_IPADDRESS(name.c_str());
      check(ip != nullptr, "subject alternative name");
      GENERAL_NAME_set0_value(entry, GEN_IPADD, ip);
    } else {
      ASN1_IA5STRING* dns = ASN1_IA5STRING_new();
      check(dns != nullptr && ASN1_STRING_set(dns, name.data(), static_cast<int>(name.size())) == 1,
            "subject alternative name");
      GENERAL_NAME_set0_value(entry, GEN_DNS, dns);
    }
  }
  check(X509_add1_ext_i2d(cert.get(), NID_subject_alt_name, alt.get(), 0, X509V3_ADD_DEFAULT) == 1,
        "subject alternative names");
  check(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "signature");

  std::string cert_pem = pem_of([&](BIO* bio) { return PEM_write_bio_X509(bio, cert.get()); });
  std::string key_pem =
      pem_of([&](BIO* bio) { return PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr); });
  return {std::move(cert_pem), std::move(key_pem)};
}

bool non_empty_file(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec) && fs::file_size(path, ec) > 0 && !ec;
}

// Written beside the target with the given mode, then renamed over it: a reader sees the old
// file or the new one, and a key file is never readable by others, not even for a moment.
std::optional<std::string> write_file(const fs::path& path, const std::string& content, mode_t mode) {
  const fs::path temp = path.string() + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return std::strerror(errno);
  ::fchmod(fd, mode);
  std::size_t written = 0;
  while (written < content.size()) {
    const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
    if (n < 0) {
      const std::string why = std::strerror(errno);
      ::close(fd);
      ::unlink(temp.c_str());
      return why;
    }
    written += static_cast<std::size_t>(n);
  }
  const bool synced = ::fsync(fd) == 0;
  const int saved = errno;
  ::close(fd);
  if (!synced || ::rename(temp.c_str(), path.c_str()) != 0) {
    const std::string why = std::strerror(synced ? errno : saved);
    ::unlink(temp.c_str());
    return why;
  }
  return std::nullopt;
}

// The folder's parents as usual; the folder itself, when this step makes it, for this user only.
std::optional<std::string> create_data_dir(const fs::path& dir) {
  std::error_code ec;
  if (fs::is_directory(dir, ec)) return std::nullopt;
  if (dir.has_parent_path()) fs::create_directories(dir.parent_path(), ec);
  if (ec) return ec.message();
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return std::strerror(errno);
  return std::nullopt;
}

}  // namespace

std::vector<std::string> certificate_names(std::string_view bind_host, const std::optional<std::string>& primary) {
  std::set<std::string> names{"localhost", "127.0.0.1", "::1"};
  const std::string host(text::trim(bind_host));
  if (!host.empty() && host != "0.0.0.0" && host != "::") names.insert(host);
  if (primary) names.insert(*primary);
  return {names.begin(), names.end()};
}

std::optional<std::string> probe_primary_local_address() {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> result;
  sockaddr_in any{};
  any.sin_family = AF_INET;
  sockaddr_in remote{};
  remote.sin_family = AF_INET;
  remote.sin_port = htons(80);
  inet_pton(AF_INET, route_probe_address, &remote.sin_addr);
  sockaddr_in local{};
  socklen_t length = sizeof local;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) == 0 &&
      ::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0) {
    char text[INET_ADDRSTRLEN] = {};
    if (inet_ntop(AF_INET, &local.sin_addr, text, sizeof text)) result = text;
  }
  ::close(fd);
  return result;
}

std::variant<CertificatePaths, std::string> ensure_local_api_self_signed_cert(const fs::path& data_dir,
                                                                              std::string_view bind_host,
                                                                              const PrimaryAddressProbe& probe) {
  if (auto failure = create_data_dir(data_dir)) {
    return "failed to create app data dir for local api certs (" + data_dir.string() + "): " + *failure;
  }
  CertificatePaths paths{data_dir / cert_file_name, data_dir / key_file_name};
  if (non_empty_file(paths.cert) && non_empty_file(paths.key)) return paths;

  const std::vector<std::string> names = certificate_names(bind_host, probe ? probe() : probe_primary_local_address());
  std::pair<std::string, std::string> pem;
  try {
    pem = generate(names);
  } catch (const std::exception& e) {
    return std::string("failed to generate self-signed cert: ") + e.what();
  }
  if (auto failure = write_file(paths.cert, pem.first, 0644)) {
    return "failed to write " + paths.cert.string() + ": " + *failure;
  }
  if (auto failure = write_file(paths.key, pem.second, 0600)) {
    return "failed to write " + paths.key.string() + ": " + *failure;
  }
  base::log_startup_event("generated local api self-signed cert at " + paths.cert.string() +
                          " (san_count=" + std::to_string(names.size()) + ")");
  return paths;
}

}  // namespace veydrin::api
