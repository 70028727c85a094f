"""Makes buckets on a local moto server for the store checks: an empty bucket, one with a
lifecycle rule, one with open multipart uploads, and one with versions and a delete marker."""
import sys

import boto3

s3 = boto3.client("s3", endpoint_url=sys.argv[1], region_name="us-east-1",
                  aws_access_key_id="testing", aws_secret_access_key="testing")
for name in ("empty-bucket", "uploads", "versioned", "with-lifecycle"):
    s3.create_bucket(Bucket=name)

s3.put_bucket_lifecycle_configuration(
    Bucket="with-lifecycle",
    LifecycleConfiguration={"Rules": [{"ID": "expire", "Status": "Enabled", "Filter": {"Prefix": "logs/"},
                                       "Expiration": {"Days": 30}}]})
s3.put_object(Bucket="with-lifecycle", Key="logs/a.txt", Body=b"a")

s3.put_object(Bucket="uploads", Key="done.txt", Body=b"d")
s3.create_multipart_upload(Bucket="uploads", Key="big.bin")
s3.create_multipart_upload(Bucket="uploads", Key="big.bin")

s3.put_bucket_versioning(Bucket="versioned", VersioningConfiguration={"Status": "Enabled"})
s3.put_object(Bucket="versioned", Key="doc.txt", Body=b"1")
s3.put_object(Bucket="versioned", Key="doc.txt", Body=b"2")
s3.delete_object(Bucket="versioned", Key="doc.txt")
