#include "app/api/self_signed_cert.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "tests/support/temp_dir.h"

namespace {

using namespace veydrin;
namespace vt = veydrin::testing;
namespace fs = std::filesystem;

std::string read(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}

// The subject alternative names of a PEM certificate, as "DNS:x" and "IP:x".
std::vector<std::string> alt_names(const std::string& pem) {
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  std::vector<std::string> out;
  auto* names = static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr));
  for (int i = 0; names && i < sk_GENERAL_NAME_num(names); ++i) {
    const GENERAL_NAME* name = sk_GENERAL_NAME_value(names, i);
    if (name->type == GEN_DNS) {
      out.push_back("DNS:" + std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(name->d.dNSName)),
                                         ASN1_STRING_length(name->d.dNSName)));
    } else if (name->type == GEN_IPADD) {
      char text[64] = {};
      const int length = ASN1_STRING_length(name->d.iPAddress);
      inet_ntop(length == 4 ? AF_INET : AF_INET6, ASN1_STRING_get0_data(name->d.iPAddress), text, sizeof text);
      out.push_back(std::string("IP:") + text);
    }
  }
  GENERAL_NAMES_free(names);
  X509_free(cert);
  return out;
}

TEST(CertificateNames, SortedAndDeduplicated) {
  using Names = std::vector<std::string>;
  EXPECT_EQ(api::certificate_names("0.0.0.0", "198.51.100.20"),
            (Names{"127.0.0.1", "198.51.100.20", "::1", "localhost"}));
  EXPECT_EQ(api::certificate_names(" localhost ", std::nullopt), (Names{"127.0.0.1", "::1", "localhost"}));
  EXPECT_EQ(api::certificate_names("LOCALHOST", std::nullopt), (Names{"127.0.0.1", "::1", "LOCALHOST", "localhost"}));
  EXPECT_EQ(api::certificate_names("::", std::nullopt), (Names{"127.0.0.1", "::1", "localhost"}));
  EXPECT_EQ(api::certificate_names("10.0.0.5", std::nullopt), (Names{"10.0.0.5", "127.0.0.1", "::1", "localhost"}));
}

TEST(SelfSignedCert, MadeOnceWithPrivateKeyFileAndReused) {
  vt::TempDir dir;
  const fs::path data = dir / "deep" / "app-data";
  const auto probe = [] { return std::optional<std::string>("198.51.100.20"); };
  const auto made = api::ensure_local_api_self_signed_cert(data, "build-box", probe);
  ASSERT_TRUE(std::holds_alternative<api::CertificatePaths>(made)) << std::get<std::string>(made);
  const auto paths = std::get<api::CertificatePaths>(made);
  EXPECT_EQ(paths.cert, data / "local-api-cert.pem");
  EXPECT_EQ(alt_names(read(paths.cert)),
            (std::vector<std::string>{"IP:127.0.0.1", "IP:198.51.100.20", "IP:::1", "DNS:build-box", "DNS:localhost"}));
  EXPECT_TRUE(read(paths.key).starts_with("-----BEGIN PRIVATE KEY-----"));
  struct stat st {};
  ASSERT_EQ(::stat(paths.key.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(data.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // Reused as they are, even for another host.
  const std::string first = read(paths.cert);
  api::ensure_local_api_self_signed_cert(data, "other-host", probe);
  EXPECT_EQ(read(paths.cert), first);

  // An emptied certificate makes a new pair.
  std::ofstream(paths.cert, std::ios::trunc).close();
  api::ensure_local_api_self_signed_cert(data, "other-host", probe);
  EXPECT_NE(read(paths.cert), first);
  EXPECT_EQ(alt_names(read(paths.cert)).size(), 5u);
}

TEST(SelfSignedCert, UnwritableFolderIsReported) {
  vt::TempDir dir;
  std::ofstream(dir / "file").close();
  const auto made = api::ensure_local_api_self_signed_cert(dir / "file" / "sub", "", {});
  ASSERT_TRUE(std::holds_alternative<std::string>(made));
  EXPECT_TRUE(std::get<std::string>(made).starts_with("failed to create app data dir for local api certs ("));
}

}  // namespace
