#pragma once
// INI text as the AWS command-line tools read and write it: "[section]" lines and
// "key = value" lines. Sections and keys keep their file order; a name may repeat. Quoted
// values are unquoted and backslash escapes decoded when read; backslashes and control
// characters are escaped when written. Comments and spacing are not kept.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veydrin::text {

class IniError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct IniSection {
  std::string name;
  std::vector<std::pair<std::string, std::string>> entries;

  // The first value of a key.
  const std::string* get(std::string_view key) const;
  // Replaces the first value of the key, or appends the key.
  void set(std::string_view key, std::string value);
  bool has_any(std::initializer_list<std::string_view> keys) const;
};

struct IniDocument {
  std::vector<std::pair<std::string, std::string>> general;  // keys before the first section
  std::vector<IniSection> sections;

  // The first section of that name.
  const IniSection* find(std::string_view name) const;
  IniSection& find_or_add(std::string_view name);
  void remove(std::string_view name);  // every section of that name
};

IniDocument parse_ini(std::string_view text);  // throws IniError
std::string write_ini(const IniDocument& doc);

}  // namespace veydrin::text
