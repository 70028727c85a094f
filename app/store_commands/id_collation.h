#pragma once

#include <unicode/uversion.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

U_NAMESPACE_BEGIN
class Collator;
U_NAMESPACE_END

namespace veydrin::store_commands {

// Makes keys whose byte order is the order the root collation gives ids, as the results page
// sorts them. One maker per thread: it holds a collator of its own.
class IdCollationKeys {
 public:
  IdCollationKeys();
  ~IdCollationKeys();
  IdCollationKeys(const IdCollationKeys&) = delete;
  IdCollationKeys& operator=(const IdCollationKeys&) = delete;

  // The collation's own sort key.
  std::string key(std::string_view id) const;

  // A short key for an id of printable ASCII, made from per-character weights the collation
  // gave at start; none for any other id, or when the collation does not order printable ASCII
  // by such weights. Short keys order among themselves as the collation's keys do, but never
  // compare with them: a list either has short keys for all its ids or none.
  static std::optional<std::string> ascii_key(std::string_view id);

 private:
  std::unique_ptr<icu::Collator> collator_;
};

}  // namespace veydrin::store_commands
