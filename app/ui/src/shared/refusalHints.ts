// What to check when a provider refused the credentials: the rows of the back end's connectivity
// failure table that name such a refusal, tried in order on the lower-cased text (compared with
// the back end's own rows in refusalHints.test.ts).
export interface ProviderAuthRow {
  fragments: readonly string[];
  reason_code: string;
  hint: string;
}

export const providerAuthRows: readonly ProviderAuthRow[] = [
  {
    fragments: [
      "invalidclienttokenid",
      "invalid access key",
      "the security token included in the request is invalid",
    ],
    reason_code: "invalid_access_key",
    hint: "Credentials were rejected by the provider. Verify access key and secret.",
  },
  {
    fragments: [
      "signaturedoesnotmatch",
      "request signature we calculated does not match",
      "incomplete signature",
      "credential should be scoped",
    ],
    reason_code: "signature_mismatch",
    hint: "Signature verification failed. Verify secret key, region, and local system time.",
  },
  {
    fragments: ["expiredtoken", "request has expired"],
    reason_code: "token_expired",
    hint: "Credential token is expired. Refresh credentials and retry.",
  },
  {
    fragments: ["authfailure", "unauthorizedoperation", "access denied", "not authorized"],
    reason_code: "access_denied",
    hint: "Credentials are valid but missing required permissions for this API call.",
  },
];

const row = (code: string) => providerAuthRows.find((r) => r.reason_code === code)!;

/**
 * The hint for a login the provider refused: the row whose fragment the text holds; when the
 * text names none (a failure text without its cause), a 403 reads as the missing permissions
 * and anything else as rejected credentials.
 */
export function loginHint(text: string, status: number | null): string {
  const lowered = text.toLowerCase();
  const matched = providerAuthRows.find((r) => r.fragments.some((f) => lowered.includes(f)));
  if (matched) return matched.hint;
  return row(status === 403 ? "access_denied" : "invalid_access_key").hint;
}

/** Whether a text already carries one of the rows' hints. */
export const saysWhatToCheck = (text: string) =>
  providerAuthRows.some((r) => text.includes(r.hint));
