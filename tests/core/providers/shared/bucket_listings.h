#pragma once
// The three listings and the website, replication and logging answers an S3-dialect store gives for
// one bucket (the S3 API, botocore s3 2006-03-01: ListObjects, ListObjectVersions,
// ListMultipartUploads, GetBucketWebsite, GetBucketReplication, GetBucketLogging),
// as the store tests script them: nothing listed, or one entry that shows the bucket in use.
namespace veydrin::testing {

inline constexpr const char* kNoObjects = "<ListBucketResult><Name>b</Name><MaxKeys>1</MaxKeys></ListBucketResult>";
inline constexpr const char* kOneObject =
    "<ListBucketResult><Name>b</Name><Contents><Key>k</Key><Size>1</Size></Contents></ListBucketResult>";
inline constexpr const char* kNoVersions =
    "<ListVersionsResult><Name>b</Name><IsTruncated>false</IsTruncated></ListVersionsResult>";
inline constexpr const char* kOneNoncurrentVersion =
    "<ListVersionsResult><Name>b</Name><Version><Key>k</Key><VersionId>v1</VersionId><IsLatest>false</IsLatest>"
    "</Version></ListVersionsResult>";
inline constexpr const char* kOneDeleteMarker =
    "<ListVersionsResult><Name>b</Name><DeleteMarker><Key>k</Key><VersionId>v2</VersionId><IsLatest>true</IsLatest>"
    "</DeleteMarker></ListVersionsResult>";
inline constexpr const char* kNoUploads =
    "<ListMultipartUploadsResult><Bucket>b</Bucket><IsTruncated>false</IsTruncated></ListMultipartUploadsResult>";
inline constexpr const char* kOneUpload =
    "<ListMultipartUploadsResult><Bucket>b</Bucket><Upload><Key>k</Key><UploadId>u1</UploadId>"
    "<Initiated>2024-01-01T00:00:00.000Z</Initiated></Upload></ListMultipartUploadsResult>";
// GetBucketWebsite of a bucket without a website, answered with status 404.
inline constexpr const char* kNoWebsite =
    "<Error><Code>NoSuchWebsiteConfiguration</Code><Message>The specified bucket does not have a website "
    "configuration</Message></Error>";
// GetBucketReplication of a bucket without replication rules (status 404), and GetBucketLogging of
// one without access logs (status 200).
inline constexpr const char* kNoReplication =
    "<Error><Code>ReplicationConfigurationNotFoundError</Code><Message>The replication configuration was not "
    "found</Message></Error>";
inline constexpr const char* kNoLogging = "<BucketLoggingStatus xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\"/>";

}  // namespace veydrin::testing
