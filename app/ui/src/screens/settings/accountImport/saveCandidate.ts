// Saving one import candidate: an AWS one as a local AWS profile (by keys, or as a reference to a
// profile or SSO login), any other as a cloud account. A name already taken gets a suffix.
import {
  saveAwsProfile,
  saveAwsProfileReference,
  saveCloudProfile,
} from "../../../bridge/commands/accounts";
import { resolveProviderKey } from "../../../shared/cloudProviders";
import { uniqueImportName, type ImportCandidate } from "../importAccounts";
import { awsProfileNameProblem } from "../model";

export interface Rename {
  provider: string;
  original: string;
  imported: string;
}

/** What became of a candidate: saved (perhaps renamed), or refused with the reason. */
export type CandidateOutcome = { saved: true; rename?: Rename } | { saved: false; failure: string };

function parseObjectText(text: string): Record<string, unknown> {
  try {
    const value = JSON.parse(text);
    return value && typeof value === "object" && !Array.isArray(value) ? value : {};
  } catch {
    return {};
  }
}

const textOf = (value: unknown) => (typeof value === "string" ? value.trim() : "");

/**
 * Saves the candidate under a name not yet in `takenAws` (lower-case AWS profile names) or
 * `takenCloud` (lower-case "provider::name"), and adds the name it took. A failing save rejects.
 */
export async function saveCandidate(
  candidate: ImportCandidate,
  takenAws: Set<string>,
  takenCloud: Set<string>,
): Promise<CandidateOutcome> {
  if (candidate.import_kind === "aws_local" || candidate.provider === "aws") {
    const creds = parseObjectText(candidate.credentials);
    const key = textOf(creds.key) || textOf(creds.aws_access_key_id);
    const secret = textOf(creds.secret) || textOf(creds.aws_secret_access_key);
    const region =
      (candidate.region ?? "").trim() ||
      textOf(creds.region) ||
      textOf(creds.aws_region) ||
      "us-east-1";
    const profile = textOf(creds.profile) || textOf(creds.aws_profile) || candidate.name.trim();
    const sso = textOf(creds.auth_type).toLowerCase() === "sso";
    const base = key && secret ? candidate.name : profile || candidate.name;
    if (!(key && secret) && !(sso || profile)) {
      return {
        saved: false,
        failure: `${candidate.name} (AWS credentials missing key/secret/profile)`,
      };
    }
    const problem = awsProfileNameProblem(base);
    if (problem) return { saved: false, failure: `${candidate.name} (${problem})` };
    const name = uniqueImportName(base, takenAws);
    if (key && secret) await saveAwsProfile(name, key, secret, region);
    else await saveAwsProfileReference(name, region);
    return name !== base.trim()
      ? { saved: true, rename: { provider: "aws", original: base.trim(), imported: name } }
      : { saved: true };
  }
  const provider = resolveProviderKey(candidate.provider);
  const base = candidate.name.trim() || `${provider}-imported`;
  let name = base;
  for (let n = 2; takenCloud.has(`${provider}::${name}`.toLowerCase()); n += 1) {
    name = `${base}-${n}`;
  }
  takenCloud.add(`${provider}::${name}`.toLowerCase());
  await saveCloudProfile({
    provider,
    name,
    credentials: candidate.credentials,
    proxyProfileId: "__direct__",
  });
  return name !== base
    ? { saved: true, rename: { provider, original: base, imported: name } }
    : { saved: true };
}
