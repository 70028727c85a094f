#pragma once
// Reading a Resource Manager collection page after page into typed records: shared by the
// check files and the cleanup of this folder.
#include <string>
#include <string_view>
#include <vector>

#include "core/json/codec.h"
#include "core/providers/azure/azure_records.h"
#include "core/providers/azure/azure_scanner.h"

namespace veydrin::azure {

template <class Item>
std::vector<Item> list_all(const AzureScanner& scanner, const std::string& token, const std::string& target) {
  std::vector<Item> items;
  scanner.for_each_page(token, target, [&](const std::string& body) {
    auto page = json::from_text<AzureList<Item>>(body);
    for (auto& item : page.value) items.push_back(std::move(item));
    return page.nextLink;
  });
  return items;
}

// A collection of the scanner's subscription: "/providers/..." and its api-version.
template <class Item>
std::vector<Item> list_collection(const AzureScanner& scanner, const std::string& token, std::string_view path,
                                  std::string_view api_version) {
  return list_all<Item>(scanner, token, scanner.subscription_target(path, api_version));
}

}  // namespace veydrin::azure
