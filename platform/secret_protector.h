#pragma once
// Protects secrets at rest for the current user: AES-256-GCM under a random per-user key kept
// in a file of mode 0600 in the application data folder. A protected value is text that starts
// with a version prefix, so values written in the clear by earlier versions are still read
// (returned unchanged) and are protected when next written.
#include <array>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace veydrin::platform {

class SecretError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SecretProtector {
 public:
  using Key = std::array<unsigned char, 32>;

  static constexpr std::string_view key_file_name = "secret.key";

  explicit SecretProtector(const Key& key) : key_(key) {}

  // Reads the key from `key_file`, or makes a new random key there (mode 0600) when the file
  // does not exist (its folder too). Two processes that start at once end up with the same key.
  // An existing file that another user owns, or that others may read or write, is refused.
  static SecretProtector from_key_file(const std::filesystem::path& key_file);

  // The stored form of `plain`: the prefix, then base64 of nonce, cipher text and tag.
  std::string protect(std::string_view plain) const;

  // The plain text of a stored value. A value without the prefix is a legacy plain value and is
  // returned unchanged; a protected value that does not authenticate throws SecretError.
  std::string reveal(std::string_view stored) const;

  static bool is_protected(std::string_view stored);

 private:
  Key key_;
};

}  // namespace veydrin::platform
