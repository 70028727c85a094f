#pragma once
// The one failure type of the store. Its text is what callers show to the user, put into API
// errors or prefix with their own words.
#include <stdexcept>
#include <string>
#include <string_view>

namespace veydrin::store {

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "error occurred while decoding column "{column}": {cause}"
Error decode_error(std::string_view column, std::string_view cause);

}  // namespace veydrin::store
