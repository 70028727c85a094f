#pragma once
// The scan rules of each S3-compatible store, one array per member, in the order the rule
// catalogue seeds them; its steps (app/providers/s3_compatible.cpp) name them by id.
#include "core/model/scan_rule.h"

namespace veydrin::s3_compatible {

// clang-format off
inline constexpr ScanRule kWasabiRules[] = {
    {"wasabi_bucket_empty", "Empty Buckets", "Find Wasabi buckets with no objects."},
    {"wasabi_lifecycle_missing", "Missing Lifecycle Policies", "Find Wasabi buckets without lifecycle rules."},
    {"wasabi_multipart_orphan", "Orphan Multipart Uploads", "Find incomplete multipart uploads that may incur storage cost."},
    {"wasabi_old_versions", "Old Object Versions", "Find Wasabi object versions older than 30 days."},
};
inline constexpr ScanRule kBackblazeRules[] = {
    {"backblaze_bucket_empty", "Empty Buckets", "Find Backblaze B2 buckets with no objects."},
    {"backblaze_lifecycle_missing", "Missing Lifecycle Policies", "Find Backblaze B2 buckets without lifecycle rules."},
    {"backblaze_multipart_orphan", "Orphan Multipart Uploads", "Find incomplete multipart uploads that may incur storage cost."},
    {"backblaze_old_versions", "Old Object Versions", "Find Backblaze B2 object versions older than 30 days."},
};
inline constexpr ScanRule kIdriveRules[] = {
    {"idrive_bucket_empty", "Empty Buckets", "Find IDrive e2 buckets with no objects."},
    {"idrive_lifecycle_missing", "Missing Lifecycle Policies", "Find IDrive e2 buckets without lifecycle rules."},
    {"idrive_multipart_orphan", "Orphan Multipart Uploads", "Find incomplete multipart uploads that may incur storage cost."},
    {"idrive_old_versions", "Old Object Versions", "Find IDrive e2 object versions older than 30 days."},
};
inline constexpr ScanRule kStorjRules[] = {
    {"storj_bucket_empty", "Empty Buckets", "Find Storj DCS buckets with no objects."},
    {"storj_lifecycle_missing", "Missing Lifecycle Policies", "Find Storj DCS buckets without lifecycle rules."},
    {"storj_multipart_orphan", "Orphan Multipart Uploads", "Find incomplete multipart uploads that may incur storage cost."},
    {"storj_old_versions", "Old Object Versions", "Find Storj DCS object versions older than 30 days."},
};
inline constexpr ScanRule kDreamhostRules[] = {
    {"dreamhost_bucket_empty", "Empty Buckets", "Find DreamHost DreamObjects buckets with no objects."},
    {"dreamhost_lifecycle_missing", "Missing Lifecycle Policies", "Find DreamHost DreamObjects buckets without lifecycle rules."},
    {"dreamhost_multipart_orphan", "Orphan Multipart Uploads", "Find incomplete multipart uploads that may incur storage cost."},
    {"dreamhost_old_versions", "Old Object Versions", "Find DreamHost DreamObjects object versions older than 30 days."},
};
inline constexpr ScanRule kCloudianRules[] = {
    {"cloudian_bucket_empty", "Empty Buckets", "Find Cloudian HyperStore buckets with no objects."},
    {"cloudian_lifecycle_missing", "Missing Lifecycle Policies", "Find Cloudian HyperStore buckets without lifecycle rules."},
    {"cloudian_multipart_orphan", "Orphan Multipart Uploads", "Find incomplete multipart uploads that may incur storage cost."},
    {"cloudian_old_versions", "Old Object Versions", "Find Cloudian HyperStore object versions older than 30 days."},
};
inline constexpr ScanRule kS3compatibleRules[] = {
    {"s3compatible_bucket_empty", "Empty Buckets", "Find S3-compatible buckets with no objects."},
    {"s3compatible_lifecycle_missing", "Missing Lifecycle Policies", "Find S3-compatible buckets without lifecycle rules."},
    {"s3compatible_multipart_orphan", "Orphan Multipart Uploads", "Find incomplete multipart uploads that may incur storage cost."},
    {"s3compatible_old_versions", "Old Object Versions", "Find S3-compatible object versions older than 30 days."},
};
inline constexpr ScanRule kMinioRules[] = {
    {"minio_bucket_empty", "Empty Buckets", "Find MinIO buckets with no objects."},
    {"minio_lifecycle_missing", "Missing Lifecycle Policies", "Find MinIO buckets without lifecycle rules."},
    {"minio_multipart_orphan", "Orphan Multipart Uploads", "Find incomplete multipart uploads that may incur storage cost."},
    {"minio_old_versions", "Old Object Versions", "Find MinIO object versions older than 30 days."},
};
inline constexpr ScanRule kCephRules[] = {
    {"ceph_bucket_empty", "Empty Buckets", "Find Ceph RGW buckets with no objects."},
    {"ceph_lifecycle_missing", "Missing Lifecycle Policies", "Find Ceph RGW buckets without lifecycle rules."},
    {"ceph_multipart_orphan", "Orphan Multipart Uploads", "Find incomplete multipart uploads that may incur storage cost."},
    {"ceph_old_versions", "Old Object Versions", "Find Ceph RGW object versions older than 30 days."},
};
inline constexpr ScanRule kLyveRules[] = {
    {"lyve_bucket_empty", "Empty Buckets", "Find Seagate Lyve Cloud buckets with no objects."},
    {"lyve_lifecycle_missing", "Missing Lifecycle Policies", "Find Seagate Lyve Cloud buckets without lifecycle rules."},
    {"lyve_multipart_orphan", "Orphan Multipart Uploads", "Find incomplete multipart uploads that may incur storage cost."},
    {"lyve_old_versions", "Old Object Versions", "Find Seagate Lyve Cloud object versions older than 30 days."},
};
inline constexpr ScanRule kDellRules[] = {
    {"dell_bucket_empty", "Empty Buckets", "Find Dell EMC ECS buckets with no objects."},
    {"dell_lifecycle_missing", "Missing Lifecycle Policies", "Find Dell EMC ECS buckets without lifecycle rules."},
    {"dell_multipart_orphan", "Orphan Multipart Uploads", "Find incomplete multipart uploads that may incur storage cost."},
    {"dell_old_versions", "Old Object Versions", "Find Dell EMC ECS object versions older than 30 days."},
};
inline constexpr ScanRule kStoragegridRules[] = {
    {"storagegrid_bucket_empty", "Empty Buckets", "Find NetApp StorageGRID buckets with no objects."},
    {"storagegrid_lifecycle_missing", "Missing Lifecycle Policies", "Find NetApp StorageGRID buckets without lifecycle rules."},
    {"storagegrid_multipart_orphan", "Orphan Multipart Uploads", "Find incomplete multipart uploads that may incur storage cost."},
    {"storagegrid_old_versions", "Old Object Versions", "Find NetApp StorageGRID object versions older than 30 days."},
};
inline constexpr ScanRule kScalityRules[] = {
    {"scality_bucket_empty", "Empty Buckets", "Find Scality buckets with no objects."},
    {"scality_lifecycle_missing", "Missing Lifecycle Policies", "Find Scality buckets without lifecycle rules."},
    {"scality_multipart_orphan", "Orphan Multipart Uploads", "Find incomplete multipart uploads that may incur storage cost."},
    {"scality_old_versions", "Old Object Versions", "Find Scality object versions older than 30 days."},
};
inline constexpr ScanRule kHcpRules[] = {
    {"hcp_bucket_empty", "Empty Buckets", "Find Hitachi HCP buckets with no objects."},
    {"hcp_lifecycle_missing", "Missing Lifecycle Policies", "Find Hitachi HCP buckets without lifecycle rules."},
    {"hcp_multipart_orphan", "Orphan Multipart Uploads", "Find incomplete multipart uploads that may incur storage cost."},
    {"hcp_old_versions", "Old Object Versions", "Find Hitachi HCP object versions older than 30 days."},
};
inline constexpr ScanRule kQumuloRules[] = {
    {"qumulo_bucket_empty", "Empty Buckets", "Find Qumulo buckets with no objects."},
    {"qumulo_lifecycle_missing", "Missing Lifecycle Policies", "Find Qumulo buckets without lifecycle rules."},
    {"qumulo_multipart_orphan", "Orphan Multipart Uploads", "Find incomplete multipart uploads that may incur storage cost."},
    {"qumulo_old_versions", "Old Object Versions", "Find Qumulo object versions older than 30 days."},
};
inline constexpr ScanRule kNutanixRules[] = {
    {"nutanix_bucket_empty", "Empty Buckets", "Find Nutanix Objects buckets with no objects."},
    {"nutanix_lifecycle_missing", "Missing Lifecycle Policies", "Find Nutanix Objects buckets without lifecycle rules."},
    {"nutanix_multipart_orphan", "Orphan Multipart Uploads", "Find incomplete multipart uploads that may incur storage cost."},
    {"nutanix_old_versions", "Old Object Versions", "Find Nutanix Objects versions older than 30 days."},
};
inline constexpr ScanRule kFlashbladeRules[] = {
    {"flashblade_bucket_empty", "Empty Buckets", "Find FlashBlade buckets with no objects."},
    {"flashblade_lifecycle_missing", "Missing Lifecycle Policies", "Find FlashBlade buckets without lifecycle rules."},
    {"flashblade_multipart_orphan", "Orphan Multipart Uploads", "Find incomplete multipart uploads that may incur storage cost."},
    {"flashblade_old_versions", "Old Object Versions", "Find FlashBlade object versions older than 30 days."},
};
inline constexpr ScanRule kGreenlakeRules[] = {
    {"greenlake_bucket_empty", "Empty Buckets", "Find HPE GreenLake buckets with no objects."},
    {"greenlake_lifecycle_missing", "Missing Lifecycle Policies", "Find HPE GreenLake buckets without lifecycle rules."},
    {"greenlake_multipart_orphan", "Orphan Multipart Uploads", "Find incomplete multipart uploads that may incur storage cost."},
    {"greenlake_old_versions", "Old Object Versions", "Find HPE GreenLake object versions older than 30 days."},
};
// clang-format on

}  // namespace veydrin::s3_compatible
