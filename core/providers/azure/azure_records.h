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

// Monitor's MetricValue carries only the aggregations asked for, and only those the metric
// publishes: a point may carry none.
struct AzureMetricData {
  std::optional<double> average;
  std::optional<double> maximum;
  std::optional<double> total;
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
  std::optional<std::string> provisioningState;
  std::optional<std::string> timeCreated;
  // When the disk was last attached or detached, or its VM deallocated or started.
  std::optional<std::string> LastOwnershipUpdateTime;
  std::optional<json::Value> propertyUpdatesInProgress;  // {targetTier} while a tier change runs
  std::optional<double> completionPercent;               // a CopyStart copy still filling it
  std::optional<json::Value> shareInfo;                  // [{vmUri}]: the VMs a shared disk is attached to
};
struct AzureDisk {
  std::string id;
  std::string name;
  std::string location;
  std::optional<json::Value> tags;
  std::optional<std::string> managedBy;                       // the VM the disk is attached to
  std::optional<std::vector<std::string>> managedByExtended;  // the VMs a shared disk is attached to
  AzureDiskProperties properties;
};

// The members that bind a public IP to what uses it (absent or null: not bound), and its states.
struct AzurePublicIpProperties {
  std::optional<json::Value> ipConfiguration;  // a NIC, load balancer, gateway, firewall or bastion
  std::optional<json::Value> natGateway;
  std::optional<json::Value> linkedPublicIPAddress;
  std::optional<json::Value> servicePublicIPAddress;
  std::optional<std::string> provisioningState;
  std::optional<std::string> migrationPhase;
};
struct AzurePublicIp {
  std::string id;
  std::string name;
  std::string location;
  AzurePublicIpProperties properties;
};

struct AzureAspProperties {
  std::int32_t numberOfSites = 0;
  std::optional<std::string> status;  // Ready, Pending, Creating
  std::optional<std::string> provisioningState;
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

// The members that bind a network interface to what uses it (absent or null: not bound), and its
// states.
struct AzureNicProperties {
  std::optional<json::Value> virtualMachine;
  std::optional<json::Value> privateEndpoint;
  std::optional<json::Value> privateLinkService;
  std::optional<std::vector<std::string>> hostedWorkloads;  // BareMetal resources
  std::optional<std::string> provisioningState;
  std::optional<std::string> migrationPhase;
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

struct AzureSqlDatabaseProperties {
  std::optional<std::string> status;           // Online, Paused, Creating, Copying, Scaling, ...
  std::optional<std::string> secondaryType;    // Geo, Named, Standby: a replica of another database
  std::optional<std::string> elasticPoolId;    // the pool it shares, and is billed through
  std::optional<std::string> failoverGroupId;  // the failover group it belongs to
  std::optional<std::string> creationDate;
};
struct AzureSqlDatabase {
  std::string id;
  std::string name;
  std::string location;
  std::optional<std::string> managedBy;  // the resource that manages the database
  std::optional<AzureSqlDatabaseProperties> properties;
};
// One replication link of a database: the partner it replicates with.
struct AzureReplicationLink {
  std::string id;
};

struct AzureVmStatus {
  std::string code;
};
struct AzureVmInstanceView {
  std::vector<AzureVmStatus> statuses;
};
struct AzureVmProperties {
  std::optional<AzureVmInstanceView> instanceView;
  std::optional<json::Value> virtualMachineScaleSet;  // the scale set that owns the machine
  std::optional<json::Value> host;                    // a dedicated host, billed whatever runs on it
  std::optional<json::Value> hostGroup;
  std::optional<json::Value> capacityReservation;  // capacity reserved and billed whether used or not
  std::optional<std::string> provisioningState;
  std::optional<std::string> timeCreated;
};
struct AzureVm {
  std::string id;
  std::string name;
  std::string location;
  AzureVmProperties properties;
};
// A machine as the statusOnly=true list gives it: its id and run-time state.
struct AzureVmStateProperties {
  std::optional<AzureVmInstanceView> instanceView;
};
struct AzureVmState {
  std::string id;
  AzureVmStateProperties properties;
};

struct AzureSku {
  std::string name;
};
struct AzureStorageAccountProperties {
  std::optional<std::string> provisioningState;  // Creating, ResolvingDNS, Succeeded
  std::optional<std::string> creationTime;
};
struct AzureStorageAccount {
  std::string id;
  std::string name;
  std::string location;
  AzureSku sku;
  std::optional<AzureStorageAccountProperties> properties;
};

struct AzureSnapshotProperties {
  std::optional<std::string> timeCreated;
  std::optional<std::int32_t> diskSizeGB;
  std::optional<std::string> diskState;  // ActiveSAS while exported, ReadyToUpload/ActiveUpload while uploaded
  std::optional<std::string> provisioningState;
  std::optional<double> completionPercent;  // a CopyStart copy still filling it
};
struct AzureSnapshot {
  std::string id;
  std::string name;
  std::string location;
  AzureSnapshotProperties properties;
};

// What names a snapshot as its source: a Compute image (Compute 2023-03-01 Image: a disk of its
// storageProfile built from `snapshot`), and a gallery image version (Gallery 2023-07-03
// GalleryImageVersion: its storageProfile's `source`, or a disk image's `source`).
struct AzureSubResource {
  std::optional<std::string> id;
};
struct AzureImageDisk {
  std::optional<AzureSubResource> snapshot;
};
struct AzureImageStorageProfile {
  std::optional<AzureImageDisk> osDisk;
  std::optional<std::vector<AzureImageDisk>> dataDisks;
};
struct AzureImageProperties {
  std::optional<AzureImageStorageProfile> storageProfile;
};
struct AzureImage {
  std::string id;
  std::optional<AzureImageProperties> properties;
};
struct AzureGalleryDiskImage {
  std::optional<AzureSubResource> source;
};
struct AzureGalleryStorageProfile {
  std::optional<AzureSubResource> source;
  std::optional<AzureGalleryDiskImage> osDiskImage;
  std::optional<std::vector<AzureGalleryDiskImage>> dataDiskImages;
};
struct AzureGalleryImageVersionProperties {
  std::optional<AzureGalleryStorageProfile> storageProfile;
};
struct AzureGalleryImageVersion {
  std::string id;
  std::optional<AzureGalleryImageVersionProperties> properties;
};
// A gallery, or an image definition of one: only its id, to list what lies under it.
struct AzureGalleryItem {
  std::string id;
};

// A management lock (Authorization 2016-09-01 ManagementLockObject): CanNotDelete or ReadOnly,
// both of which refuse a delete; its id names its scope ("{scope}/providers/Microsoft.Authorization
// /locks/{name}"), and a lock holds for everything under that scope.
struct AzureLockProperties {
  std::string level;
};
struct AzureLock {
  std::string id;
  std::string name;
  AzureLockProperties properties;
};

// One page of a collection.
template <class Item>
struct AzureList {
  std::vector<Item> value;
  std::optional<std::string> nextLink;
};

}  // namespace veydrin::azure

VEYDRIN_JSON_RECORD(azure, AzureTokenResponse, required("access_token", &T::access_token))
VEYDRIN_JSON_RECORD(azure, AzureMetricData, optional("average", &T::average), optional("maximum", &T::maximum),
                    optional("total", &T::total))
VEYDRIN_JSON_RECORD(azure, AzureMetricTimeseries, required("data", &T::data))
VEYDRIN_JSON_RECORD(azure, AzureMetricValue, required("timeseries", &T::timeseries))
VEYDRIN_JSON_RECORD(azure, AzureMetricResponse, required("value", &T::value))
VEYDRIN_JSON_RECORD(azure, AzureDiskProperties, optional("diskState", &T::diskState),
                    optional("diskSizeGB", &T::diskSizeGB), optional("provisioningState", &T::provisioningState),
                    optional("timeCreated", &T::timeCreated),
                    optional("LastOwnershipUpdateTime", &T::LastOwnershipUpdateTime),
                    optional("propertyUpdatesInProgress", &T::propertyUpdatesInProgress),
                    optional("completionPercent", &T::completionPercent), optional("shareInfo", &T::shareInfo))
VEYDRIN_JSON_RECORD(azure, AzureDisk, required("id", &T::id), required("name", &T::name),
                    required("location", &T::location), optional("tags", &T::tags),
                    optional("managedBy", &T::managedBy), optional("managedByExtended", &T::managedByExtended),
                    required("properties", &T::properties))
VEYDRIN_JSON_RECORD(azure, AzurePublicIpProperties, optional("ipConfiguration", &T::ipConfiguration),
                    optional("natGateway", &T::natGateway),
                    optional("linkedPublicIPAddress", &T::linkedPublicIPAddress),
                    optional("servicePublicIPAddress", &T::servicePublicIPAddress),
                    optional("provisioningState", &T::provisioningState),
                    optional("migrationPhase", &T::migrationPhase))
VEYDRIN_JSON_RECORD(azure, AzurePublicIp, required("id", &T::id), required("name", &T::name),
                    required("location", &T::location), required("properties", &T::properties))
VEYDRIN_JSON_RECORD(azure, AzureAspProperties, required("numberOfSites", &T::numberOfSites),
                    optional("status", &T::status), optional("provisioningState", &T::provisioningState))
VEYDRIN_JSON_RECORD(azure, AzureAspSku, required("name", &T::name), required("tier", &T::tier))
VEYDRIN_JSON_RECORD(azure, AzureAsp, required("id", &T::id), required("name", &T::name),
                    required("location", &T::location), required("properties", &T::properties),
                    required("sku", &T::sku))
VEYDRIN_JSON_RECORD(azure, AzureNicProperties, optional("virtualMachine", &T::virtualMachine),
                    optional("privateEndpoint", &T::privateEndpoint),
                    optional("privateLinkService", &T::privateLinkService),
                    optional("hostedWorkloads", &T::hostedWorkloads),
                    optional("provisioningState", &T::provisioningState),
                    optional("migrationPhase", &T::migrationPhase))
VEYDRIN_JSON_RECORD(azure, AzureNic, required("id", &T::id), required("name", &T::name),
                    required("location", &T::location), required("properties", &T::properties))
VEYDRIN_JSON_RECORD(azure, AzureResource, required("id", &T::id), required("name", &T::name),
                    required("location", &T::location))
VEYDRIN_JSON_RECORD(azure, AzureSqlDatabaseProperties, optional("status", &T::status),
                    optional("secondaryType", &T::secondaryType), optional("elasticPoolId", &T::elasticPoolId),
                    optional("failoverGroupId", &T::failoverGroupId), optional("creationDate", &T::creationDate))
VEYDRIN_JSON_RECORD(azure, AzureSqlDatabase, required("id", &T::id), required("name", &T::name),
                    required("location", &T::location), optional("managedBy", &T::managedBy),
                    optional("properties", &T::properties))
VEYDRIN_JSON_RECORD(azure, AzureReplicationLink, required("id", &T::id))
VEYDRIN_JSON_RECORD(azure, AzureVmStatus, required("code", &T::code))
VEYDRIN_JSON_RECORD(azure, AzureVmInstanceView, required("statuses", &T::statuses))
VEYDRIN_JSON_RECORD(azure, AzureVmProperties, optional("instanceView", &T::instanceView),
                    optional("virtualMachineScaleSet", &T::virtualMachineScaleSet), optional("host", &T::host),
                    optional("hostGroup", &T::hostGroup), optional("capacityReservation", &T::capacityReservation),
                    optional("provisioningState", &T::provisioningState), optional("timeCreated", &T::timeCreated))
VEYDRIN_JSON_RECORD(azure, AzureVm, required("id", &T::id), required("name", &T::name),
                    required("location", &T::location), required("properties", &T::properties))
VEYDRIN_JSON_RECORD(azure, AzureVmStateProperties, optional("instanceView", &T::instanceView))
VEYDRIN_JSON_RECORD(azure, AzureVmState, required("id", &T::id), required("properties", &T::properties))
VEYDRIN_JSON_RECORD(azure, AzureSku, required("name", &T::name))
VEYDRIN_JSON_RECORD(azure, AzureStorageAccountProperties, optional("provisioningState", &T::provisioningState),
                    optional("creationTime", &T::creationTime))
VEYDRIN_JSON_RECORD(azure, AzureStorageAccount, required("id", &T::id), required("name", &T::name),
                    required("location", &T::location), required("sku", &T::sku),
                    optional("properties", &T::properties))
VEYDRIN_JSON_RECORD(azure, AzureSnapshotProperties, optional("timeCreated", &T::timeCreated),
                    optional("diskSizeGB", &T::diskSizeGB), optional("diskState", &T::diskState),
                    optional("provisioningState", &T::provisioningState),
                    optional("completionPercent", &T::completionPercent))
VEYDRIN_JSON_RECORD(azure, AzureSnapshot, required("id", &T::id), required("name", &T::name),
                    required("location", &T::location), required("properties", &T::properties))
VEYDRIN_JSON_RECORD(azure, AzureSubResource, optional("id", &T::id))
VEYDRIN_JSON_RECORD(azure, AzureImageDisk, optional("snapshot", &T::snapshot))
VEYDRIN_JSON_RECORD(azure, AzureImageStorageProfile, optional("osDisk", &T::osDisk),
                    optional("dataDisks", &T::dataDisks))
VEYDRIN_JSON_RECORD(azure, AzureImageProperties, optional("storageProfile", &T::storageProfile))
VEYDRIN_JSON_RECORD(azure, AzureImage, required("id", &T::id), optional("properties", &T::properties))
VEYDRIN_JSON_RECORD(azure, AzureGalleryDiskImage, optional("source", &T::source))
VEYDRIN_JSON_RECORD(azure, AzureGalleryStorageProfile, optional("source", &T::source),
                    optional("osDiskImage", &T::osDiskImage), optional("dataDiskImages", &T::dataDiskImages))
VEYDRIN_JSON_RECORD(azure, AzureGalleryImageVersionProperties, optional("storageProfile", &T::storageProfile))
VEYDRIN_JSON_RECORD(azure, AzureGalleryImageVersion, required("id", &T::id), optional("properties", &T::properties))
VEYDRIN_JSON_RECORD(azure, AzureGalleryItem, required("id", &T::id))
VEYDRIN_JSON_RECORD(azure, AzureLockProperties, required("level", &T::level))
VEYDRIN_JSON_RECORD(azure, AzureLock, required("id", &T::id), required("name", &T::name),
                    required("properties", &T::properties))

template <class Item>
struct veydrin::json::Record<veydrin::azure::AzureList<Item>> {
  using T = veydrin::azure::AzureList<Item>;
  static constexpr std::string_view name = "AzureList";
  static constexpr auto fields = std::tuple{required("value", &T::value), optional("nextLink", &T::nextLink)};
};
