"""Sends the requests of one S3-compatible store scan with boto3: four bucket listings and, per
bucket, ListObjectsV2 (1 key) followed, while nothing is listed, by ListObjectVersions (1 key),
ListMultipartUploads (1 upload) and GetBucketWebsite; GetBucketLifecycleConfiguration;
ListMultipartUploads (100) and
ListObjectVersions (200), one after another. Prints the seconds the requests took (the client is
made before the clock starts). Arguments: endpoint, access key, secret key."""
import sys
import time

import boto3
from botocore.config import Config
from botocore.exceptions import ClientError

endpoint, access_key, secret_key = sys.argv[1:4]
s3 = boto3.client("s3", endpoint_url=endpoint, region_name="us-east-1", aws_access_key_id=access_key,
                  aws_secret_access_key=secret_key,
                  config=Config(s3={"addressing_style": "path"}, retries={"max_attempts": 1}))


def each_bucket(call):
    for bucket in s3.list_buckets().get("Buckets", []):
        try:
            call(bucket["Name"])
        except ClientError:
            pass


def emptiness(bucket):
    if s3.list_objects_v2(Bucket=bucket, MaxKeys=1).get("KeyCount", 0):
        return
    listed = s3.list_object_versions(Bucket=bucket, MaxKeys=1)
    if listed.get("Versions") or listed.get("DeleteMarkers"):
        return
    if s3.list_multipart_uploads(Bucket=bucket, MaxUploads=1).get("Uploads"):
        return
    s3.get_bucket_website(Bucket=bucket)


start = time.perf_counter()
each_bucket(emptiness)
each_bucket(lambda b: s3.get_bucket_lifecycle_configuration(Bucket=b))
each_bucket(lambda b: s3.list_multipart_uploads(Bucket=b, MaxUploads=100))
each_bucket(lambda b: s3.list_object_versions(Bucket=b, MaxKeys=200))
print(time.perf_counter() - start)
