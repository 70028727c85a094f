#include "app/providers/provider_labels.h"

#include <algorithm>

#include "app/providers/provider_key.h"
#include "app/providers/registry.h"
#include "core/text/utf8.h"

namespace veydrin::providers {
namespace {

// The label itself, normalised, names Google Cloud too.
constexpr std::string_view kGoogleCloudLabelKey = "googlecloudgcp";

std::string_view described_label(std::string_view key) {
  if (key == kGoogleCloudLabelKey) key = "gcp";
  for (const auto& description : provider_descriptions())
    if (description.key == key) return description.label;
  return {};
}

// A key such as "aws_local": each piece capitalised, joined by blanks.
std::string derived_label(std::string_view text) {
  std::string label;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of(" -_", start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) {
      if (!label.empty()) label += ' ';
      label += text::capitalize_first(text.substr(start, end - start));
    }
    start = end + 1;
  }
  return label;
}

}  // namespace

std::string provider_label(std::string_view text) {
  if (const std::string_view label = described_label(normalize_provider_key(text)); !label.empty())
    return std::string(label);
  auto scalars = text::to_scalars(text);
  if (std::any_of(scalars.begin(), scalars.end(),
                  [](char32_t c) { return text::is_white_space(c) || text::is_uppercase(c); }))
    return std::string(text);
  return derived_label(text);
}

jobs::ScanFindingAttribution cloud_account_attribution(const store::CloudProfile& account) {
  return {account.id, provider_label(account.provider) + " (" + account.name + ")"};
}

}  // namespace veydrin::providers
