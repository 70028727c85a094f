#pragma once
// Azure Resource Manager answers as the checks read them. Listed members are required unless
// optional; other members are ignored; a repeated member or a member of the wrong type fails the
// whole answer. Every list answer may carry `nextLink`, the address of its next page.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/record_macro.h"
#include "core/json/value.h"

namespace veydrin::azure {

struct AzureTokenResponse {
  std::string access_token;
};

struct AzureMetricData {
  std::optional<double> maximum;
};
struct AzureMetricTimeseries {
  std::vector<AzureMetricData> data;
};
struct AzureMetricValue {
  std::vector<AzureMetricTimeseries> timeseries;
};
struct AzureMetricResponse {
  std::vector<AzureMetricValue> value;
};

// Compute's Disk and Snapshot schemas leave diskState, diskSizeGB and timeCreated optional.
struct AzureDiskProperties {
  std::optional<std::string> diskState;
  std::optional<std::int32_t> diskSizeGB;
};
struct AzureDisk {
  std::string name;
  std::string location;
  AzureDiskProperties properties;
};

struct AzurePublicIpProperties {
  std::optional<json::Value> ipConfiguration;  // absent or null: not attached
};
struct AzurePublicIp {
  std::string name;
  std::string location;
  AzurePublicIpProperties properties;
};

struct AzureAspProperties {
  std::int32_t numberOfSites = 0;
  std::string status;
};
struct AzureAspSku {
  std::string name;
  std::string tier;
};
struct AzureAsp {
  std::string id;
  std::string name;
  std::string location;
  AzureAspProperties properties;
  AzureAspSku sku;
};

struct AzureNicProperties {
  std::optional<json::Value> virtualMachine;  // absent or null: orphaned
};
struct AzureNic {
  std::string id;
  std::string name;
  std::string location;
  AzureNicProperties properties;
};

// A SQL server or database: what the checks read of any resource.
struct AzureResource {
  std::string id;
  std::string name;
  std::string location;
};

struct AzureVmStatus {
  std::string code;
};
struct AzureVmInstanceView {
  std::vector<AzureVmStatus> statuses;
};
struct AzureVmProperties {
  std::optional<AzureVmInstanceView> instanceView;
};
struct AzureVm {
  std::string id;
  std::string name;
  std::string location;
  AzureVmProperties properties;
};

struct AzureSku {
  std::string name;
};
struct AzureStorageAccount {
  std::string id;
  std::string name;
  std::string location;
  AzureSku sku;
};

struct AzureSnapshotProperties {
  std::optional<std::string> timeCreated;
  std::optional<std::int32_t> diskSizeGB;
};
struct AzureSnapshot {
  std::string id;
  std::string name;
  std::string location;
  AzureSnapshotProperties properties;
};

// One page of a collection.
template <class Item>
struct AzureList {
  std::vector<Item> value;
  std::optional<std::string> nextLink;
};

}  // namespace veydrin::azure

VEYDRIN_JSON_RECORD(azure, AzureTokenResponse, required("access_token", &T::access_token))
VEYDRIN_JSON_RECORD(azure, AzureMetricData, optional("maximum", &T::maximum))
VEYDRIN_JSON_RECORD(azure, AzureMetricTimeseries, required("data", &T::data))
VEYDRIN_JSON_RECORD(azure, AzureMetricValue, required("timeseries", &T::timeseries))
VEYDRIN_JSON_RECORD(azure, AzureMetricResponse, required("value", &T::value))
VEYDRIN_JSON_RECORD(azure, AzureDiskProperties, optional("diskState", &T::diskState),
                    optional("diskSizeGB", &T::diskSizeGB))
VEYDRIN_JSON_RECORD(azure, AzureDisk, required("name", &T::name), required("location", &T::location),
                    required("properties", &T::properties))
VEYDRIN_JSON_RECORD(azure, AzurePublicIpProperties, optional("ipConfiguration", &T::ipConfiguration))
VEYDRIN_JSON_RECORD(azure, AzurePublicIp, required("name", &T::name), required("location", &T::location),
                    required("properties", &T::properties))
VEYDRIN_JSON_RECORD(azure, AzureAspProperties, required("numberOfSites", &T::numberOfSites),
                    required("status", &T::status))
VEYDRIN_JSON_RECORD(azure, AzureAspSku, required("name", &T::name), required("tier", &T::tier))
VEYDRIN_JSON_RECORD(azure, AzureAsp, required("id", &T::id), required("name", &T::name),
                    required("location", &T::location), required("properties", &T::properties),
                    required("sku", &T::sku))
VEYDRIN_JSON_RECORD(azure, AzureNicProperties, optional("virtualMachine", &T::virtualMachine))
VEYDRIN_JSON_RECORD(azure, AzureNic, required("id", &T::id), required("name", &T::name),
                    required("location", &T::location), required("properties", &T::properties))
VEYDRIN_JSON_RECORD(azure, AzureResource, required("id", &T::id), required("name", &T::name),
                    required("location", &T::location))
VEYDRIN_JSON_RECORD(azure, AzureVmStatus, required("code", &T::code))
VEYDRIN_JSON_RECORD(azure, AzureVmInstanceView, required("statuses", &T::statuses))
VEYDRIN_JSON_RECORD(azure, AzureVmProperties, optional("instanceView", &T::instanceView))
VEYDRIN_JSON_RECORD(azure, AzureVm, required("id", &T::id), required("name", &T::name),
                    required("location", &T::location), required("properties", &T::properties))
VEYDRIN_JSON_RECORD(azure, AzureSku, required("name", &T::name))
VEYDRIN_JSON_RECORD(azure, AzureStorageAccount, required("id", &T::id), required("name", &T::name),
                    required("location", &T::location), required("sku", &T::sku))
VEYDRIN_JSON_RECORD(azure, AzureSnapshotProperties, optional("timeCreated", &T::timeCreated),
                    optional("diskSizeGB", &T::diskSizeGB))
VEYDRIN_JSON_RECORD(azure, AzureSnapshot, required("id", &T::id), required("name", &T::name),
                    required("location", &T::location), required("properties", &T::properties))

template <class Item>
struct veydrin::json::Record<veydrin::azure::AzureList<Item>> {
  using T = veydrin::azure::AzureList<Item>;
  static constexpr std::string_view name = "AzureList";
  static constexpr auto fields = std::tuple{required("value", &T::value), optional("nextLink", &T::nextLink)};
};
