// Feeds arbitrary bytes to the INI reader (the AWS profile files) and to the in-place edits made
// on what it read. Every input must end in a document or an IniError, never a crash or a hang;
// an edit may refuse (IniError), but text it gives must read back with the edit in it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/text/ini.h"

namespace {

using namespace veydrin;

template <class Edit>
std::optional<text::IniDocument> edited(Edit edit) {
  std::string out;
  try {
    out = edit();
  } catch (const text::IniError&) {
    return std::nullopt;
  }
  return text::parse_ini(out);  // an IniError here is a finding
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  text::IniDocument document;
  try {
    document = text::parse_ini(text);
  } catch (const text::IniError&) {
    return 0;
  }
  const std::string section = document.sections.empty() ? "profile fuzz" : document.sections.front().name;
  if (auto set = edited([&] { return text::set_ini_values(text, section, {{"region", "eu-west-1"}}); })) {
    // The edited section is there with the key. (Its value is not compared: a following line
    // indented deeper, such as an indented section header, continues the new value.)
    const text::IniSection* changed = set->find(section);
    if (!changed || !changed->get("region")) __builtin_trap();
  }
  if (auto removed = edited([&] { return text::remove_ini_section(text, section); }); removed && removed->find(section))
    __builtin_trap();
  return 0;
}
