#include "platform/font_families.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/text/utf8.h"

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

// `ask`, asked once for each family: the answers kept in `answers`.
template <typename Answer>
std::function<Answer(std::string_view)> asked_once(const std::function<Answer(std::string_view)>& ask,
                                                   std::map<std::string, Answer, std::less<>>& answers) {
  return [&ask, &answers](std::string_view family) {
    auto it = answers.find(family);
    if (it == answers.end()) it = answers.emplace(std::string(family), ask(family)).first;
    return it->second;
  };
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

std::string font_family_resolved(std::string_view family) {
  if (!FcInit()) return {};
  const std::string name(family);
  // As the web view asks: the family and the style, with no size, then the configuration's
  // substitutions and defaults.
  std::unique_ptr<FcPattern, PatternFree> pattern(FcPatternCreate());
  if (!pattern || !FcPatternAddString(pattern.get(), FC_FAMILY, fc_text(name)) ||
      !FcPatternAddInteger(pattern.get(), FC_WEIGHT, FC_WEIGHT_REGULAR) ||
      !FcPatternAddInteger(pattern.get(), FC_WIDTH, FC_WIDTH_NORMAL) ||
      !FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN))
    return {};
  if (!FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern)) return {};
  FcDefaultSubstitute(pattern.get());
  FcResult result;
  std::unique_ptr<FcPattern, PatternFree> match(FcFontMatch(nullptr, pattern.get(), &result));
  if (!match) return {};
  const std::vector<std::string> names = families_of(match.get());
  return names.empty() ? std::string() : names.front();
}

std::string named_font_stack(std::string_view stack, const FamilyResolved& resolved, std::string* named) {
  const auto entries = parse_stack(stack);
  if (!entries || entries->empty()) return std::string(stack);
  const StackEntry& first = entries->front();
  // The generic families the web view hands to the font configuration as they are; it takes
  // system-ui and its kin from the desktop's settings instead.
  const bool passed_as_is = !first.generic || equal_ignoring_ascii_case(first.name, "sans-serif") ||
                            equal_ignoring_ascii_case(first.name, "serif") ||
                            (equal_ignoring_ascii_case(first.name, "monospace") && entries->size() > 1);
  if (!passed_as_is) return std::string(stack);
  const std::string family = resolved(first.name);
  // A font file's name may hold any bytes: only text that stands in a CSS string as it is, and in
  // the web view's font configuration (XML).
  const bool plain = !family.empty() && text::is_valid_utf8(family) &&
                     std::none_of(family.begin(), family.end(),
                                  [](char c) { return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20; });
  if (!plain) return std::string(stack);
  if (named) *named = family;
  if (!first.generic && equal_ignoring_ascii_case(first.name, family)) return std::string(stack);
  return "\"" + family + "\"," + std::string(stack);
}

PageFontStacks page_font_stacks(const AssetSet& assets, std::span<const std::string> properties,
                                const FamilyInstalled& installed, const FamilyResolved& resolved) {
  std::map<std::string, bool, std::less<>> installed_answers;
  std::map<std::string, std::string, std::less<>> resolved_answers;
  const FamilyInstalled installed_once = asked_once(installed, installed_answers);
  const FamilyResolved resolved_once = asked_once(resolved, resolved_answers);
  PageFontStacks page;
  std::string declarations;
  for (std::string_view key : assets.keys()) {
    if (key.size() < 4 || key.substr(key.size() - 4) != ".css") continue;
    const std::optional<std::string> css = assets.get(key);
    if (!css) continue;
    for (const std::string& property : properties) {
      const std::string stack = css_custom_property(*css, property);
      if (stack.empty()) continue;
      std::string named;
      const std::string given = named_font_stack(installed_font_stack(stack, installed_once), resolved_once, &named);
      if (given != stack) declarations += property + ":" + given + ";";
      const bool listed = std::any_of(page.named_families.begin(), page.named_families.end(),
                                      [&](const std::string& f) { return equal_ignoring_ascii_case(f, named); });
      if (!named.empty() && !listed) page.named_families.push_back(named);
    }
  }
  // Unlayered, so that it wins over the framework's theme layer that declares the stacks.
  if (!declarations.empty()) page.style = ":root{" + declarations + "}";
  return page;
}

}  // namespace veydrin::platform
