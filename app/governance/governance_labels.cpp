#include "app/governance/governance_labels.h"

#include <array>
#include <utility>

#include "core/text/utf8.h"

namespace veydrin::governance {
namespace {

// Keyed by the lower-cased name without "_", "-" and blanks.
const std::array<std::pair<std::string_view, std::string_view>, 14> kProviderNames = {{
    {"aws", "AWS"},
    {"gcp", "GCP"},
    {"googlecloud", "GCP"},
    {"azure", "Azure"},
    {"alibaba", "Alibaba Cloud"},
    {"alibabacloud", "Alibaba Cloud"},
    {"tencent", "Tencent Cloud"},
    {"tencentcloud", "Tencent Cloud"},
    {"huawei", "Huawei Cloud"},
    {"huaweicloud", "Huawei Cloud"},
    {"baidu", "Baidu Cloud"},
    {"baiducloud", "Baidu Cloud"},
    {"volcengine", "Volcengine"},
    {"cloudflare", "Cloudflare"},
}};

// Splits at runs of Unicode white space and calls `word` for each piece, in order.
template <class Word>
void for_each_word(std::string_view text, Word&& word) {
  std::size_t start = 0;
  std::size_t i = 0;
  auto flush = [&](std::size_t end) {
    if (end > start) word(text.substr(start, end - start));
  };
  while (i < text.size()) {
    const std::size_t length = (static_cast<unsigned char>(text[i]) < 0x80) ? 1 : text::utf8_step(text, i).length;
    const std::u32string scalars = text::to_scalars(text.substr(i, length));
    if (!scalars.empty() && text::is_white_space(scalars[0])) {
      flush(i);
      start = i + length;
    }
    i += length;
  }
  flush(text.size());
}

}  // namespace

std::string normalize_governance_provider(std::string_view provider) {
  std::string_view name = text::trim(provider);
  if (name.empty()) return "Unknown";
  if (const auto paren = name.find('('); paren != std::string_view::npos) {
    const std::string_view before = text::trim(name.substr(0, paren));
    if (!before.empty()) name = before;
  }
  std::string key;
  for (char c : text::to_lower_ascii(name))
    if (c != '_' && c != '-' && c != ' ') key += c;
  for (const auto& [known, display] : kProviderNames)
    if (key == known) return std::string(display);

  std::string spaced(name);
  for (char& c : spaced)
    if (c == '-' || c == '_') c = ' ';
  std::string titled;
  for_each_word(spaced, [&](std::string_view word) {
    if (!titled.empty()) titled += ' ';
    const char first = word[0];
    titled += (first >= 'a' && first <= 'z') ? static_cast<char>(first - 'a' + 'A') : first;
    titled += text::to_lower_ascii(word.substr(1));
  });
  return titled;
}

std::string normalize_governance_account_label(std::string_view account) {
  std::string label;
  for_each_word(account, [&](std::string_view word) {
    if (!label.empty()) label += ' ';
    label += word;
  });
  return label;
}

}  // namespace veydrin::governance
