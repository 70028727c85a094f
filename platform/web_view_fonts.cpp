#include "platform/web_view_fonts.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "core/env/whole_file.h"
#include "core/text/utf8.h"

namespace veydrin::platform {
namespace fs = std::filesystem;

namespace {

// Not "fonts.conf": the machine's is included by that name.
constexpr std::string_view configuration_name = "web-view.conf";
constexpr std::string_view rules_name = "families.conf";
constexpr std::string_view header =
    "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n";

// Whether `text` can be written into the configuration: fontconfig's XML reader refuses a file
// with text that is not UTF-8 or holds control characters, and then loads none of it.
bool fits_in_xml(std::string_view text) {
  return text::is_valid_utf8(text) &&
         std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

std::string xml_text(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

fs::path web_view_font_folder(const fs::path& web_data_dir) { return web_data_dir / "fonts"; }

std::string web_view_font_configuration(std::string_view machine_configuration, const fs::path& rules) {
  return std::string(header) + "  <include ignore_missing=\"no\">" + xml_text(machine_configuration) +
         "</include>\n  <include ignore_missing=\"yes\">" + xml_text(rules.string()) + "</include>\n</fontconfig>\n";
}

std::string web_view_font_rules(std::span<const std::string> families, std::string_view program) {
  std::string text(header);
  for (const std::string& family : families) {
    if (!fits_in_xml(family)) continue;
    const std::string name = xml_text(family);
    // A test of an element the request lacks fails: a request with no weight is left alone.
    text += "  <match target=\"pattern\">\n    <test name=\"prgname\"><string>" + xml_text(program) +
            "</string></test>\n    <test name=\"weight\" compare=\"more_eq\"><int>0</int></test>\n" +
            "    <test name=\"family\" qual=\"first\"><string>" + name +
            "</string></test>\n    <edit name=\"family\" mode=\"assign_replace\" binding=\"strong\"><string>" + name +
            "</string></edit>\n  </match>\n";
  }
  return text + "</fontconfig>\n";
}

bool prepare_web_view_font_configuration(const fs::path& folder) {
  const fs::path configuration = folder / configuration_name;
  const char* given = std::getenv("FONTCONFIG_FILE");
  std::string machine = given && *given ? given : "fonts.conf";
  if (machine == configuration.string()) machine = "fonts.conf";  // started from our own processes' environment
  if (!fits_in_xml(machine) || !fits_in_xml((folder / rules_name).string())) return false;
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec || env::write_file_whole(configuration, web_view_font_configuration(machine, folder / rules_name)))
    return false;
  return ::setenv("FONTCONFIG_FILE", configuration.c_str(), 1) == 0;
}

bool write_web_view_font_rules(const fs::path& folder, std::span<const std::string> families) {
  return !env::write_file_whole(folder / rules_name, web_view_font_rules(families));
}

}  // namespace veydrin::platform
