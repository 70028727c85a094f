#include "platform/font_families.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace veydrin::platform {

namespace {

constexpr std::array<std::string_view, 13> generic_families = {
    "serif",         "sans-serif",   "monospace",  "cursive", "fantasy", "system-ui", "ui-serif",
    "ui-sans-serif", "ui-monospace", "ui-rounded", "emoji",   "math",    "fangsong"};

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool is_generic(std::string_view name) {
  for (std::string_view generic : generic_families)
    if (equal_ignoring_ascii_case(name, generic)) return true;
  return false;
}

std::string_view trim_blanks(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

struct StackEntry {
  std::string_view text;  // as written, quotes included
  std::string name;       // the family's name, without quotes
  bool generic = false;
};

// The entries of a family list; nothing when it holds what a plain list does not (a function,
// an escape, an unclosed quote), so that such a stack is left as it is.
std::optional<std::vector<StackEntry>> parse_stack(std::string_view stack) {
  std::vector<StackEntry> entries;
  std::size_t start = 0;
  char quote = 0;
  for (std::size_t i = 0; i <= stack.size(); ++i) {
    const char c = i < stack.size() ? stack[i] : ',';
    if (c == '\\' || c == '(' || c == ')' || (c == ';' && !quote) || (c == '}' && !quote)) return std::nullopt;
    if (quote) {
      if (c == quote) quote = 0;
      if (i == stack.size()) return std::nullopt;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
      continue;
    }
    if (c != ',') continue;
    const std::string_view text = trim_blanks(stack.substr(start, i - start));
    start = i + 1;
    if (text.empty()) return std::nullopt;
    StackEntry entry{text, {}, false};
    if (text.front() == '"' || text.front() == '\'') {
      if (text.size() < 2 || text.back() != text.front()) return std::nullopt;
      entry.name = std::string(text.substr(1, text.size() - 2));
    } else {
      // Unquoted: identifiers separated by white space name one family, spaces folded to one.
      for (std::size_t j = 0; j < text.size(); ++j) {
        const bool blank = text[j] == ' ' || text[j] == '\t' || text[j] == '\n';
        if (!blank)
          entry.name.push_back(text[j]);
        else if (!entry.name.empty() && entry.name.back() != ' ')
          entry.name.push_back(' ');
      }
      entry.generic = is_generic(entry.name);
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

struct PatternFree {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};

const FcChar8* fc_text(const std::string& text) { return reinterpret_cast<const FcChar8*>(text.c_str()); }

// The family names of `font` (a font may carry several).
std::vector<std::string> families_of(const FcPattern* font) {
  std::vector<std::string> names;
  FcChar8* value = nullptr;
  for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &value) == FcResultMatch; ++i)
    names.emplace_back(reinterpret_cast<const char*>(value));
  return names;
}

}  // namespace

bool font_family_installed(std::string_view family) {
  if (!FcInit()) return true;
  const std::string name(family);
  std::unique_ptr<FcPattern, PatternFree> pattern(FcPatternCreate());
  if (!pattern || !FcPatternAddString(pattern.get(), FC_FAMILY, fc_text(name)) ||
      !FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue))
    return true;
  if (!FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern)) return true;
  FcDefaultSubstitute(pattern.get());
  // The configuration lists the family (or what it renames it to), the families bound to stand
  // in for it (metric-compatible aliases, bound strongly), then weakly bound fallbacks. The web
  // view takes the family only when the font matched is of the first or of a strong stand-in:
  // a fallback's font makes it try the next family of the stack.
  std::vector<std::string> accepted;
  std::size_t through_last_strong = 1;
  FcValue value;
  FcValueBinding binding;
  for (int i = 0; FcPatternGetWithBinding(pattern.get(), FC_FAMILY, i, &value, &binding) == FcResultMatch; ++i) {
    accepted.emplace_back(value.type == FcTypeString ? reinterpret_cast<const char*>(value.u.s) : "");
    if (binding != FcValueBindingWeak) through_last_strong = accepted.size();
  }
  accepted.resize(std::min(accepted.size(), through_last_strong));
  FcResult result;
  std::unique_ptr<FcPattern, PatternFree> match(FcFontMatch(nullptr, pattern.get(), &result));
  if (!match) return true;
  for (const std::string& found : families_of(match.get()))
    for (const std::string& wanted : accepted)
      if (equal_ignoring_ascii_case(found, wanted)) return true;
  return false;
}

std::string installed_font_stack(std::string_view stack, const FamilyInstalled& installed) {
  const auto entries = parse_stack(stack);
  if (!entries) return std::string(stack);
  std::string kept;
  for (const StackEntry& entry : *entries) {
    if (!entry.generic && !installed(entry.name)) continue;
    if (!kept.empty()) kept += ",";
    kept += entry.text;
  }
  return kept.empty() ? std::string(stack) : kept;
}

std::string css_custom_property(std::string_view css, std::string_view name) {
  const std::string key = std::string(name) + ":";
  for (std::size_t at = css.find(key); at != std::string_view::npos; at = css.find(key, at + 1)) {
    // Only a whole property name: "--font-sans" is not the end of "--x-font-sans".
    const char before = at == 0 ? ';' : css[at - 1];
    if (before != '{' && before != ';' && before != ' ' && before != '\n' && before != '\t') continue;
    const std::size_t begin = at + key.size();
    std::size_t end = begin;
    char quote = 0;
    for (; end < css.size(); ++end) {
      const char c = css[end];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == ';' || c == '}') {
        break;
      }
    }
    return std::string(trim_blanks(css.substr(begin, end - begin)));
  }
  return {};
}

std::string installed_font_style(const AssetSet& assets, std::span<const std::string> properties,
                                 const FamilyInstalled& installed) {
  std::map<std::string, bool, std::less<>> known;
  const FamilyInstalled remembered = [&](std::string_view family) {
    auto it = known.find(family);
    if (it == known.end()) it = known.emplace(std::string(family), installed(family)).first;
    return it->second;
  };
  std::string declarations;
  for (std::string_view key : assets.keys()) {
    if (key.size() < 4 || key.substr(key.size() - 4) != ".css") continue;
    const std::optional<std::string> css = assets.get(key);
    if (!css) continue;
    for (const std::string& property : properties) {
      const std::string stack = css_custom_property(*css, property);
      if (stack.empty()) continue;
      const std::string trimmed = installed_font_stack(stack, remembered);
      if (trimmed != stack) declarations += property + ":" + trimmed + ";";
    }
  }
  // Unlayered, so that it wins over the framework's theme layer that declares the stacks.
  return declarations.empty() ? std::string() : ":root{" + declarations + "}";
}

}  // namespace veydrin::platform
