#!/bin/sh
# A credential program for tests: prints the answer its first argument names.
esc() { printf '%s' "$1" | sed 's/["\\]/\\&/g'; }
case "$1" in
  ok) printf '{"Version": 1, "AccessKeyId": "%s", "SecretAccessKey": "%s", "SessionToken": "proc-token", "Expiration": "2099-01-01T00:00:00Z"}\n' "$(esc "$2")" "$(esc "$3")" ;;
  static) echo '{"Version": 1, "AccessKeyId": "AKPROC", "SecretAccessKey": "proc-secret"}' ;;
  version2) echo '{"Version": 2, "AccessKeyId": "a", "SecretAccessKey": "b"}' ;;
  no-secret) echo '{"Version": 1, "AccessKeyId": "a"}' ;;
  version-text) echo '{"Version": "1", "AccessKeyId": "a", "SecretAccessKey": "b"}' ;;
  fail) echo "the token has expired" >&2; exit 3 ;;
  slow) sleep 5 ;;
esac
