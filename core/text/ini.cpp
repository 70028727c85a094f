#include "core/text/ini.h"

#include <algorithm>

namespace veydrin::text {
namespace {

std::string_view trim_ascii(std::string_view s) {
  auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

[[noreturn]] void fail(std::size_t line, std::string_view what) {
  throw IniError("line " + std::to_string(line) + ": " + std::string(what));
}

std::string decode_escapes(std::string_view raw, std::size_t line) {
  std::string out;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++i >= raw.size()) fail(line, "a backslash ends the line");
    switch (raw[i]) {
      case '0': out += '\0'; break;
      case 'a': out += '\a'; break;
      case 'b': out += '\b'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case 'n': out += '\n'; break;
      default: out += raw[i];  // \\ \; \# \= \: \" \' stand for themselves
    }
  }
  return out;
}

std::string read_value(std::string_view raw, std::size_t line) {
  raw = trim_ascii(raw);
  if (raw.size() >= 2 && (raw.front() == '"' || raw.front() == '\'') && raw.back() == raw.front())
    return decode_escapes(raw.substr(1, raw.size() - 2), line);
  return decode_escapes(raw, line);
}

void append_escaped(std::string& out, std::string_view value) {
  for (char c : value) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\0': out += "\\0"; break;
      case '\a': out += "\\a"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default: out += c;
    }
  }
}

}  // namespace

const std::string* IniSection::get(std::string_view key) const {
  for (const auto& [k, v] : entries)
    if (k == key) return &v;
  return nullptr;
}

void IniSection::set(std::string_view key, std::string value) {
  for (auto& [k, v] : entries) {
    if (k == key) {
      v = std::move(value);
      return;
    }
  }
  entries.emplace_back(std::string(key), std::move(value));
}

bool IniSection::has_any(std::initializer_list<std::string_view> keys) const {
  return std::any_of(keys.begin(), keys.end(), [&](std::string_view k) { return get(k) != nullptr; });
}

const IniSection* IniDocument::find(std::string_view name) const {
  for (const auto& s : sections)
    if (s.name == name) return &s;
  return nullptr;
}

IniSection& IniDocument::find_or_add(std::string_view name) {
  for (auto& s : sections)
    if (s.name == name) return s;
  sections.push_back({std::string(name), {}});
  return sections.back();
}

void IniDocument::remove(std::string_view name) {
  std::erase_if(sections, [&](const IniSection& s) { return s.name == name; });
}

IniDocument parse_ini(std::string_view text) {
  IniDocument doc;
  std::size_t line_number = 0;
  while (!text.empty()) {
    auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++line_number;
    line = trim_ascii(line);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      auto close = line.find(']');
      if (close == std::string_view::npos) fail(line_number, "a section name has no closing bracket");
      doc.sections.push_back({decode_escapes(line.substr(1, close - 1), line_number), {}});
      continue;
    }
    auto sep = line.find_first_of("=:");
    if (sep == std::string_view::npos) fail(line_number, "expected '=' or ':' after a key");
    std::string key = decode_escapes(trim_ascii(line.substr(0, sep)), line_number);
    std::string value = read_value(line.substr(sep + 1), line_number);
    auto& entries = doc.sections.empty() ? doc.general : doc.sections.back().entries;
    entries.emplace_back(std::move(key), std::move(value));
  }
  return doc;
}

std::string write_ini(const IniDocument& doc) {
  std::string out;
  auto write_entries = [&](const auto& entries) {
    for (const auto& [k, v] : entries) {
      append_escaped(out, k);
      out += " = ";
      append_escaped(out, v);
      out += '\n';
    }
  };
  write_entries(doc.general);
  for (const auto& s : doc.sections) {
    if (!out.empty()) out += '\n';
    out += '[';
    append_escaped(out, s.name);
    out += "]\n";
    write_entries(s.entries);
  }
  return out;
}

}  // namespace veydrin::text
