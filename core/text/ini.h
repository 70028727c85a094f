#pragma once
// INI text as the AWS command-line tools and botocore read it: "[section]" lines, "key = value"
// (or "key: value") lines, whole-line comments beginning with "#" or ";", and values continued on
// lines indented deeper than their key (how nested blocks such as "s3 =" are written). Values are
// raw: no unquoting and no escapes. Keys are compared in lower case, as those readers do.
//
// Edits work on the text itself, as `aws configure set` does: only the lines of the target
// section change, and every other byte (comments, blank lines, spacing, nested blocks, other
// sections) stays as it was. Text that does not parse is never edited.
#include <cstddef>
#include <initializer_list>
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

struct IniEntry {
  std::string key;                 // lower case
  std::string value;               // continuation lines joined with "\n"; a nested block's value begins with "\n"
  std::size_t begin = 0, end = 0;  // bytes of the key line and its continuation lines
  std::string indent;              // the key line's leading white space
};

struct IniSection {
  std::string name;  // the text between the brackets, unchanged
  std::vector<IniEntry> entries;
  std::size_t begin = 0;  // the header line
  std::size_t end = 0;    // after the last entry (or the header): trailing comments and blank lines excluded

  // The first value of a key.
  const std::string* get(std::string_view key) const;
  bool has_any(std::initializer_list<std::string_view> keys) const;
};

struct IniDocument {
  std::vector<IniSection> sections;  // in file order; a name may repeat

  // The first section of that name.
  const IniSection* find(std::string_view name) const;
};

// Throws IniError ("line N: ...") for text the AWS tools would refuse: a key before the first
// section, a line that is neither section, key nor comment, an empty key, invalid UTF-8.
IniDocument parse_ini(std::string_view text);

// The text with `values` set in the first section of that name: a key line already there is
// replaced (keeping its indentation), others are added after the section's last entry; a section
// that is not there is added at the end. Keys and values are written as given, so callers refuse
// line breaks and other control characters first. Throws IniError when the text does not parse.
std::string set_ini_values(std::string_view text, std::string_view section,
                           const std::vector<std::pair<std::string, std::string>>& values);
// The text without every section of that name (its header and entries, and the blank lines after
// them). Comments after a section's last entry stay: they may describe the next one.
std::string remove_ini_section(std::string_view text, std::string_view section);

}  // namespace veydrin::text
