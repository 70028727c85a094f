// A provider's credential form at work: its default values, the credential text the form
// makes, and the form a stored text fills again. What each form holds is providerForms.ts.
import { providerForms, type ProviderForm } from "./providerForms";

export type FormValues = Record<string, string>;
/** One record per form (Linode and Akamai share theirs), kept for the whole screen visit. */
export type FormRecords = Record<string, FormValues>;

export const formOf = (provider: string): ProviderForm =>
  providerForms[provider] ?? providerForms.aws;

export function defaultFormValues(provider: string): FormValues {
  const values: FormValues = {};
  for (const field of formOf(provider).fields) values[field.key] = field.defaultValue ?? "";
  return values;
}

export function defaultFormRecords(): FormRecords {
  const records: FormRecords = {};
  for (const provider of Object.keys(providerForms)) {
    records[formOf(provider).record] = defaultFormValues(provider);
  }
  return records;
}

export interface AwsEditContext {
  /** The name the profile had when the editor opened; none when adding. */
  originalName?: string;
  /** Its auth type, trimmed and lower-cased ("access_key" when blank). */
  authType?: string;
  /** The key and the masked secret as listed, so an untouched secret is tested by reference. */
  listedKey?: string;
  listedSecret?: string;
}

export interface BuiltCredentials {
  provider: string;
  name: string;
  credentials: string;
  region?: string;
}

/** The credential text of the form; throws the text the editor shows after its prefix. */
export function buildAccountCredentials(
  provider: string,
  values: FormValues,
  aws: AwsEditContext = {},
): BuiltCredentials {
  if (provider === "aws") {
    const profileName = (values.name ?? "").trim() || aws.originalName || "default";
    const key = (values.key ?? "").trim();
    const secretText = (values.secret ?? "").trim();
    const regionText = (values.region ?? "").trim() || "us-east-1";
    const built = { provider, name: profileName, region: regionText };
    if (key && secretText) {
      // The listing only ever shows the secret masked: untouched, the profile is tested by
      // reference to what the files hold.
      if (
        aws.originalName &&
        secretText === aws.listedSecret &&
        key === (aws.listedKey ?? "").trim()
      ) {
        return {
          ...built,
          credentials: JSON.stringify({ profile: aws.originalName, auth_type: "profile" }),
        };
      }
      return {
        ...built,
        credentials: JSON.stringify({ key, secret: secretText, auth_type: "access_key" }),
      };
    }
    if (aws.originalName && aws.authType === "sso") {
      return {
        ...built,
        credentials: JSON.stringify({ profile: profileName, auth_type: "sso" }),
      };
    }
    throw "AWS Access Key ID and Secret Access Key are required.";
  }
  const form = formOf(provider);
  const text = form.text;
  let credentials: string;
  if (text.kind === "field") credentials = values[text.field] ?? "";
  else if (text.kind === "members") {
    const out: Record<string, string> = {};
    for (const [member, field] of text.members) out[member] = values[field] ?? "";
    credentials = JSON.stringify(out);
  } else {
    const out: Record<string, string> = {};
    for (const field of form.fields) out[field.key] = values[field.key] ?? "";
    credentials = JSON.stringify(out);
  }
  return { provider, name: values.name ?? "", credentials };
}

/** The form of a saved cloud account: its name and what its (masked) credential text holds. */
export function fillFormFromAccount(
  provider: string,
  accountName: string,
  credentials: string,
): FormValues {
  const form = formOf(provider);
  const values = defaultFormValues(provider);
  values.name = accountName;
  const text = form.text;
  if (text.kind === "field" && provider !== "aws") {
    values[text.field] = credentials;
    return values;
  }
  let parsed: unknown;
  try {
    parsed = JSON.parse(credentials);
  } catch (error) {
    console.warn(`Credentials of ${accountName} are not JSON:`, error);
    parsed = undefined;
  }
  if (parsed && typeof parsed === "object" && !Array.isArray(parsed)) {
    const object = parsed as Record<string, unknown>;
    const memberOf: Record<string, string> = {};
    if (text.kind === "members")
      for (const [member, field] of text.members) memberOf[field] = member;
    for (const field of form.fields) {
      if (field.key === "name") continue;
      const value = object[memberOf[field.key] ?? field.key];
      values[field.key] = typeof value === "string" ? value : (field.defaultValue ?? "");
    }
    return values;
  }
  if (form.fallback === "token") {
    for (const field of form.fields) {
      if (field.key !== "name" && !(provider === "scaleway" && field.key === "zones")) {
        values[field.key] = "";
      }
    }
    values.token = credentials;
  } else if (form.fallback === "user_colon_password") {
    const colon = credentials.indexOf(":");
    values.username = colon >= 0 ? credentials.slice(0, colon) : credentials;
    values.password = colon >= 0 ? credentials.slice(colon + 1) : "";
  }
  return values;
}
