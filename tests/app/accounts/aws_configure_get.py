"""Asks the AWS command-line tool what it reads from a pair of AWS files, as `aws configure get`
would answer, in one process (the tool starts slowly).

Reads a JSON list of {"config": path, "credentials": path, "args": [...]} on stdin and prints a
JSON list of answers: the printed value, or null when the key is not set. Nothing is sent
anywhere."""
import contextlib
import io
import json
import os
import sys

from awscli.clidriver import create_clidriver

answers = []
for query in json.load(sys.stdin):
    os.environ["AWS_CONFIG_FILE"] = query["config"]
    os.environ["AWS_SHARED_CREDENTIALS_FILE"] = query["credentials"]
    out = io.StringIO()
    with contextlib.redirect_stdout(out), contextlib.redirect_stderr(io.StringIO()):
        status = create_clidriver().main(["configure", "get"] + query["args"])
    answers.append(out.getvalue().rstrip("\n") if status == 0 else None)
json.dump(answers, sys.stdout)
