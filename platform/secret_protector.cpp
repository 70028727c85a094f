#include "platform/secret_protector.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace veydrin::platform {
namespace {

constexpr std::string_view prefix = "vdnsec1:";
constexpr std::size_t nonce_size = 12;
constexpr std::size_t tag_size = 16;

struct CipherFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

Cipher new_cipher() {
  Cipher ctx(EVP_CIPHER_CTX_new());
  if (!ctx) throw SecretError("secret protection: out of memory");
  return ctx;
}

std::string base64(const unsigned char* data, std::size_t size) {
  std::string out(4 * ((size + 2) / 3), '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(size));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::vector<unsigned char> unbase64(std::string_view text) {
  if (text.size() % 4 != 0) throw SecretError("stored secret is malformed");
  std::vector<unsigned char> out(text.size() / 4 * 3);
  int n =
      EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) throw SecretError("stored secret is malformed");
  std::size_t padding = 0;
  for (auto it = text.rbegin(); it != text.rend() && *it == '=' && padding < 2; ++it) ++padding;
  out.resize(static_cast<std::size_t>(n) - padding);
  return out;
}

[[noreturn]] void fail_errno(const std::string& what, const std::filesystem::path& path) {
  throw SecretError(what + " " + path.string() + ": " + std::strerror(errno));
}

// Reads exactly one key; anything else in the file means it is not ours or was damaged.
bool read_key(const std::filesystem::path& path, SecretProtector::Key& key) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    if (errno == ENOENT) return false;
    fail_errno("cannot open secret key file", path);
  }
  // A key that others could read (or replace) protects nothing: refuse it rather than use it.
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    ::close(fd);
    fail_errno("cannot read secret key file", path);
  }
  if (info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
    ::close(fd);
    throw SecretError("secret key file " + path.string() +
                      (info.st_uid != ::geteuid() ? " is owned by another user" : " is open to other users") +
                      "; refusing to use it (it must be this user's, with mode 0600)");
  }
  unsigned char buffer[sizeof(SecretProtector::Key) + 1];
  std::size_t total = 0;
  for (;;) {
    ssize_t n = ::read(fd, buffer + total, sizeof(buffer) - total);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      fail_errno("cannot read secret key file", path);
    }
    if (n == 0 || total + static_cast<std::size_t>(n) == sizeof(buffer)) {
      total += static_cast<std::size_t>(n);
      break;
    }
    total += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (total != key.size()) throw SecretError("secret key file " + path.string() + " is damaged");
  std::memcpy(key.data(), buffer, key.size());
  return true;
}

// Writes the key to a private temporary file and links it into place, so a reader never sees
// a half-written key and two writers cannot both win.
void publish_key(const std::filesystem::path& path, const SecretProtector::Key& key) {
  std::string temp = path.string() + ".XXXXXX";
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) fail_errno("cannot create secret key file", path);
  bool ok = ::fchmod(fd, 0600) == 0 && ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) &&
            ::fsync(fd) == 0;
  int saved = errno;
  ::close(fd);
  if (ok && ::link(temp.c_str(), path.c_str()) != 0 && errno != EEXIST) {
    saved = errno;
    ok = false;
  }
  ::unlink(temp.c_str());
  if (!ok) {
    errno = saved;
    fail_errno("cannot write secret key file", path);
  }
}

}  // namespace

SecretProtector SecretProtector::from_key_file(const std::filesystem::path& key_file) {
  Key key{};
  if (read_key(key_file, key)) return SecretProtector(key);
  std::error_code ec;
  std::filesystem::create_directories(key_file.parent_path(), ec);
  if (ec) throw SecretError("cannot create the folder of " + key_file.string() + ": " + ec.message());
  if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1)
    throw SecretError("no random source for the secret key");
  publish_key(key_file, key);
  // Another process may have published its key first: the file decides.
  if (!read_key(key_file, key)) throw SecretError("secret key file " + key_file.string() + " vanished");
  return SecretProtector(key);
}

bool SecretProtector::is_protected(std::string_view stored) { return stored.starts_with(prefix); }

std::string SecretProtector::protect(std::string_view plain) const {
  std::vector<unsigned char> blob(nonce_size + plain.size() + tag_size);
  if (RAND_bytes(blob.data(), nonce_size) != 1) throw SecretError("no random source for a nonce");
  Cipher ctx = new_cipher();
  int len = 0;
  bool ok =
      EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key_.data(), blob.data()) == 1 &&
      EVP_EncryptUpdate(ctx.get(), blob.data() + nonce_size, &len, reinterpret_cast<const unsigned char*>(plain.data()),
                        static_cast<int>(plain.size())) == 1 &&
      EVP_EncryptFinal_ex(ctx.get(), blob.data() + nonce_size + len, &len) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, tag_size, blob.data() + nonce_size + plain.size()) == 1;
  if (!ok) throw SecretError("secret protection failed");
  return std::string(prefix) + base64(blob.data(), blob.size());
}

std::string SecretProtector::reveal(std::string_view stored) const {
  if (!is_protected(stored)) return std::string(stored);
  std::vector<unsigned char> blob = unbase64(stored.substr(prefix.size()));
  if (blob.size() < nonce_size + tag_size) throw SecretError("stored secret is malformed");
  std::size_t size = blob.size() - nonce_size - tag_size;
  std::string plain(size, '\0');
  Cipher ctx = new_cipher();
  int len = 0;
  bool ok = EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key_.data(), blob.data()) == 1 &&
            EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &len, blob.data() + nonce_size,
                              static_cast<int>(size)) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, tag_size, blob.data() + nonce_size + size) == 1 &&
            EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + len, &len) == 1;
  if (!ok) throw SecretError("stored secret cannot be decrypted with this user's key");
  return plain;
}

}  // namespace veydrin::platform
