"""Signs requests with botocore's own SigV4 code: an independent oracle for our signer.

Reads a JSON list of requests on stdin and prints a JSON list of Authorization values.
Nothing is sent anywhere."""
import json
import sys

from botocore.auth import S3SigV4Auth, SigV4Auth
from botocore.awsrequest import AWSRequest
from botocore.credentials import Credentials


def sign(case):
    credentials = Credentials(case["access_key"], case["secret_key"], case["token"] or None)
    auth_type = S3SigV4Auth if case["s3"] else SigV4Auth
    auth = auth_type(credentials, case["service"], case["region"])
    request = AWSRequest(method=case["method"], url=case["url"], data=case["body"].encode())
    for name, value in case["headers"]:
        request.headers[name] = value
    request.context["timestamp"] = case["amz_date"]
    canonical = auth.canonical_request(request)
    string_to_sign = auth.string_to_sign(request, canonical)
    signature = auth.signature(string_to_sign, request)
    signed = ";".join(sorted(auth.headers_to_sign(request).keys()))
    scope = auth.scope(request)
    return f"AWS4-HMAC-SHA256 Credential={scope}, SignedHeaders={signed}, Signature={signature}"


json.dump([sign(case) for case in json.load(sys.stdin)], sys.stdout)
