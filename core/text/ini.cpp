#include "core/text/ini.h"

#include <algorithm>
#include <optional>

#include "core/text/utf8.h"

namespace veydrin::text {
namespace {

bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

[[noreturn]] void fail(std::size_t line, std::string_view what) {
  throw IniError("line " + std::to_string(line) + ": " + std::string(what));
}

// The header's name when the (trimmed) line is a section line: "[" ... the last "]".
std::optional<std::string_view> section_header(std::string_view line) {
  if (!line.starts_with('[')) return std::nullopt;
  auto close = line.rfind(']');
  if (close == std::string_view::npos || close < 2) return std::nullopt;
  return line.substr(1, close - 1);
}

std::string join_value(std::vector<std::string>& parts) {
  while (!parts.empty() && parts.back().empty()) parts.pop_back();
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += '\n';
    out += parts[i];
  }
  return out;
}

// The line break the file already uses, so added lines match it.
std::string_view line_break_of(std::string_view text) {
  auto nl = text.find('\n');
  return nl != std::string_view::npos && nl > 0 && text[nl - 1] == '\r' ? "\r\n" : "\n";
}

// Text that ends in a complete line, so offsets of a parse stay valid after appending.
std::string with_final_line_break(std::string_view text) {
  std::string out(text);
  if (!out.empty() && out.back() != '\n') out += line_break_of(text);
  return out;
}

bool same_entries(const IniSection& a, const IniSection& b) {
  return a.name == b.name &&
         std::equal(a.entries.begin(), a.entries.end(), b.entries.begin(), b.entries.end(),
                    [](const IniEntry& x, const IniEntry& y) { return x.key == y.key && x.value == y.value; });
}

// An edit must leave every other section reading as before. Only oddly indented section lines
// could make it otherwise; such a change is refused rather than written.
void check_others_unchanged(std::string_view before, std::string_view after, std::string_view section) {
  auto others = [&](std::string_view text) {
    auto doc = parse_ini(text);
    std::erase_if(doc.sections, [&](const IniSection& s) { return s.name == section; });
    return doc.sections;
  };
  auto a = others(before), b = others(after);
  if (!std::equal(a.begin(), a.end(), b.begin(), b.end(), same_entries))
    throw IniError("the change would alter other sections of the file");
}

}  // namespace

const std::string* IniSection::get(std::string_view key) const {
  for (const auto& e : entries)
    if (e.key == key) return &e.value;
  return nullptr;
}

bool IniSection::has_any(std::initializer_list<std::string_view> keys) const {
  return std::any_of(keys.begin(), keys.end(), [&](std::string_view k) { return get(k) != nullptr; });
}

const IniSection* IniDocument::find(std::string_view name) const {
  for (const auto& s : sections)
    if (s.name == name) return &s;
  return nullptr;
}

IniDocument parse_ini(std::string_view text) {
  if (!is_valid_utf8(text)) throw IniError("the file is not valid UTF-8 text");
  IniDocument doc;
  bool in_entry = false;
  std::vector<std::string> parts;  // of the current entry's value, one per line
  std::size_t indent_level = 0;
  auto finish_entry = [&] {
    if (in_entry) doc.sections.back().entries.back().value = join_value(parts);
    in_entry = false;
    parts.clear();
  };

  std::size_t line_number = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    auto nl = text.find('\n', pos);
    std::size_t end = nl == std::string_view::npos ? text.size() : nl + 1;
    std::string_view raw = text.substr(pos, (nl == std::string_view::npos ? text.size() : nl) - pos);
    std::size_t begin = pos;
    pos = end;
    ++line_number;

    std::string_view line = trim(raw);
    bool comment = line.starts_with('#') || line.starts_with(';');
    if (line.empty() || comment) {
      // A blank line inside a value belongs to it (a deeper line may still continue it).
      if (!comment && in_entry) parts.emplace_back();
      continue;
    }
    std::size_t indent = 0;
    while (indent < raw.size() && is_ascii_space(raw[indent])) ++indent;
    if (in_entry && indent > indent_level) {
      parts.emplace_back(line);
      doc.sections.back().entries.back().end = end;
      doc.sections.back().end = end;
      continue;
    }
    indent_level = indent;
    if (auto name = section_header(line)) {
      finish_entry();
      doc.sections.push_back({std::string(*name), {}, begin, end});
      continue;
    }
    if (doc.sections.empty()) fail(line_number, "a key comes before the first section");
    auto sep = line.find_first_of("=:");
    if (sep == std::string_view::npos) fail(line_number, "expected '=' or ':' after a key");
    std::string_view key = trim(line.substr(0, sep));
    if (key.empty()) fail(line_number, "a line has no key before its separator");
    finish_entry();
    auto& section = doc.sections.back();
    section.entries.push_back({lower_ascii(key), "", begin, end, std::string(raw.substr(0, indent))});
    section.end = end;
    parts.emplace_back(trim(line.substr(sep + 1)));
    in_entry = true;
  }
  finish_entry();
  return doc;
}

std::string set_ini_values(std::string_view original, std::string_view section,
                           const std::vector<std::pair<std::string, std::string>>& values) {
  std::string text = with_final_line_break(original);
  IniDocument doc = parse_ini(text);
  std::string_view br = line_break_of(text);
  auto line = [&](std::string_view indent, const std::string& key, const std::string& value) {
    return std::string(indent) + key + " = " + value + std::string(br);
  };

  const IniSection* target = doc.find(section);
  if (!target) {
    // A new section goes at the end, set off by a blank line.
    if (!text.empty() && !text.ends_with(std::string(br) + std::string(br)) && text != br) text += br;
    text += "[" + std::string(section) + "]" + std::string(br);
    for (const auto& [key, value] : values) text += line("", key, value);
    return text;
  }

  struct Edit {
    std::size_t begin, end;
    std::string replacement;
  };
  std::vector<Edit> edits;
  std::string added;
  std::string_view indent = target->entries.empty() ? std::string_view{} : target->entries.back().indent;
  for (const auto& [key, value] : values) {
    auto lower = lower_ascii(key);
    auto it =
        std::find_if(target->entries.begin(), target->entries.end(), [&](const IniEntry& e) { return e.key == lower; });
    if (it != target->entries.end())
      edits.push_back({it->begin, it->end, line(it->indent, key, value)});
    else
      added += line(indent, key, value);
  }
  if (!added.empty()) edits.push_back({target->end, target->end, added});
  std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.begin > b.begin; });
  std::string out = text;
  for (const auto& e : edits) out.replace(e.begin, e.end - e.begin, e.replacement);
  check_others_unchanged(text, out, section);
  return out;
}

std::string remove_ini_section(std::string_view text, std::string_view section) {
  IniDocument doc = parse_ini(text);
  std::string out;
  std::size_t pos = 0;
  for (const auto& s : doc.sections) {
    if (s.name != section) continue;
    out.append(text.substr(pos, s.begin - pos));
    pos = s.end;
    while (pos < text.size()) {
      auto nl = text.find('\n', pos);
      std::size_t end = nl == std::string_view::npos ? text.size() : nl + 1;
      if (!is_blank(text.substr(pos, end - pos))) break;
      pos = end;
    }
  }
  if (pos == 0) return std::string(text);
  out.append(text.substr(pos));
  check_others_unchanged(text, out, section);
  return out;
}

}  // namespace veydrin::text
