"""Resolves credentials with botocore's own chain from the AWS files and variables in this
process's environment (AWS_PROFILE, AWS_CONFIG_FILE, AWS_ENDPOINT_URL ...), as an independent
peer of our chain. Prints {"access_key", "secret_key", "token"} and, with --identity, the "arn"
that STS GetCallerIdentity gives for them. Nothing is reached but the configured endpoints."""
import json
import sys

import botocore.session

session = botocore.session.Session()
credentials = session.get_credentials().get_frozen_credentials()
out = {"access_key": credentials.access_key, "secret_key": credentials.secret_key, "token": credentials.token or ""}
if "--identity" in sys.argv:
    sts = session.create_client("sts", region_name="us-east-1")
    out["arn"] = sts.get_caller_identity()["Arn"]
json.dump(out, sys.stdout)
