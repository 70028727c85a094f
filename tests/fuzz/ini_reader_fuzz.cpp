// Feeds arbitrary bytes to the INI reader (the AWS profile files). Every input must end in a
// document or an IniError, never a crash or a hang, and a document that was read must write to
// text that reads back to the same document.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/text/ini.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veydrin;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  text::IniDocument document;
  try {
    document = text::parse_ini(text);
  } catch (const text::IniError&) {
    return 0;
  }
  // What we write we must read back unchanged: an IniError here is a finding too.
  const std::string written = text::write_ini(document);
  if (text::write_ini(text::parse_ini(written)) != written) __builtin_trap();
  return 0;
}
