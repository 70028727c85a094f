#include "app/accounts/import_candidates.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "core/env/environment.h"
#include "core/text/utf8.h"

namespace veydrin::accounts {
namespace {

// One character in, one character out: ASCII letters lowered, letters and digits kept,
// everything else (non-ASCII characters included) an underscore.
std::string safe_form(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    auto uc = static_cast<unsigned char>(c);
    if (uc >= 0x80) {
      if ((uc & 0xC0) != 0x80) out += '_';
      continue;
    }
    if (c >= 'A' && c <= 'Z') {
      out += static_cast<char>(c - 'A' + 'a');
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      out += c;
    } else {
      out += '_';
    }
  }
  return out;
}

}  // namespace

void push_import_candidate(std::vector<CloudImportCandidate>& result, std::set<std::string>& taken,
                           std::string_view provider, std::string_view name, std::string credentials,
                           std::optional<std::string> region, std::string source, std::string_view import_kind) {
  std::string trimmed_name(text::trim(name));
  if (trimmed_name.empty()) return;
  std::string provider_key = text::to_lower_unicode(text::trim(provider));
  std::string duplicate_key = std::string(import_kind) + "|" + provider_key + "|" + text::to_lower_unicode(source) +
                              "|" + text::to_lower_unicode(trimmed_name);
  if (!taken.insert(duplicate_key).second) return;
  std::string id =
      safe_form(import_kind) + "_" + safe_form(provider_key) + "_" + safe_form(source) + "_" + safe_form(trimmed_name);
  result.push_back({std::move(id), std::move(provider_key), std::move(trimmed_name), std::move(credentials),
                    std::move(region), std::move(source), std::string(import_kind)});
}

std::optional<std::string> read_env_trimmed(const env::Environment& environment,
                                            std::initializer_list<std::string_view> names) {
  for (auto name : names) {
    auto value = environment.get(name);
    if (!value || !text::is_valid_utf8(*value)) continue;
    auto trimmed = text::trim(*value);
    if (!trimmed.empty()) return std::string(trimmed);
  }
  return std::nullopt;
}

std::optional<std::string> read_file_if_exists(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) return std::nullopt;
  std::string content = buffer.str();
  if (!text::is_valid_utf8(content)) return std::nullopt;
  auto trimmed = text::trim(content);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

}  // namespace veydrin::accounts
