#pragma once
// The one failure type of the store. Its text is what callers show to the user, put into API
// errors or prefix with their own words; a failure of SQLite also carries its extended result
// code, so that callers can tell a locked store or a full disk from other failures.
#include <stdexcept>
#include <string>
#include <string_view>

namespace veydrin::store {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& text, int sqlite_code = 0) : std::runtime_error(text), sqlite_code_(sqlite_code) {}
  explicit Error(const char* text) : Error(std::string(text)) {}

  // SQLite's extended result code; 0 for failures of the store's own (decoding, the pool).
  int sqlite_code() const { return sqlite_code_; }
  // Another connection, of this process or another, holds the lock the call waited for.
  bool locked() const;
  // The disk or the store's size limit had no room for what was written.
  bool full() const;

 private:
  int sqlite_code_ = 0;
};

// "error occurred while decoding column "{column}": {cause}"
Error decode_error(std::string_view column, std::string_view cause);

}  // namespace veydrin::store
