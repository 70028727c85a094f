import { readFileSync, writeFileSync } from "node:fs";
import { resolve } from "node:path";
import { describe, expect, it, vi } from "vitest";
import { cloudProviderOptions } from "../../shared/cloudProviders";
import { figures } from "../../testing/backEndContracts";
import {
  accountChannelLabel,
  buildNotificationChannel,
  channelFormOf,
  classifyNotificationTestError,
  emptyChannelForm,
  parseEmailRecipients,
  validateNotificationChannel,
} from "./channels";
import {
  buildAccountCredentials,
  defaultFormValues,
  fillFormFromAccount,
  formOf,
} from "./credentialForms";
import { providerForms } from "./providerForms";
import {
  importTemplate,
  normalizeImportCandidates,
  parseCsvRows,
  parseImportFile,
  uniqueImportName,
} from "./importAccounts";
import { apiTokenProblem, generateApiAccessToken } from "./LocalApiSection";
import { aiFindingLines, aiRuntimeFindings } from "../ai/aiFindings";

// The credential texts the forms write, read back by the back end's own table of forms
// (tests/app/accounts/credential_texts_test.cpp). Set VDN_WRITE_CREDENTIAL_TEXTS=1 to rewrite it.
const fixture = resolve(__dirname, "../../../../../tests/app/accounts/ui_credential_texts.json");
// The single field a bare-token form carries, under the member name the back end reads it by.
const bareTokenMember: Record<string, string> = {
  digitalocean: "token",
  vultr: "api_key",
  linode: "token",
  akamai: "token",
  hetzner: "token",
};

function sampleCredentials(provider: string) {
  const values = defaultFormValues(provider);
  for (const field of formOf(provider).fields) {
    if (field.key !== "name") values[field.key] = `${provider}-${field.key}-1`;
  }
  if (provider === "gcp") {
    values.json_key = JSON.stringify({
      project_id: "gcp-project-1",
      private_key: "-----BEGIN PRIVATE KEY-----\\nMIIB\\n-----END PRIVATE KEY-----\\n",
      client_email: "scanner@gcp-project-1.iam.gserviceaccount.test",
      token_uri: "https://oauth2.googleapis.com/token",
    });
  }
  const built = buildAccountCredentials(provider, values);
  const expected: Record<string, string> = Object.hasOwn(bareTokenMember, provider)
    ? { [bareTokenMember[provider]]: built.credentials }
    : JSON.parse(built.credentials);
  delete expected.name;
  return { provider, credentials: built.credentials, expect: expected };
}

describe("credential forms", () => {
  it("cover every provider of the catalogue", () => {
    expect(Object.keys(providerForms).sort()).toEqual(
      cloudProviderOptions.map((o) => o.value).sort(),
    );
  });

  it.skipIf(!figures)("are one for each of the back end's provider keys", () => {
    expect(Object.keys(providerForms)).toHaveLength(figures!.provider_keys);
  });

  it("write the texts the back end reads (fixture)", () => {
    const texts = Object.keys(providerForms).map(sampleCredentials);
    const json = `${JSON.stringify(texts, null, 2)}\n`;
    if (process.env.VDN_WRITE_CREDENTIAL_TEXTS) writeFileSync(fixture, json);
    expect(readFileSync(fixture, "utf8")).toBe(json);
  });

  it("write the whole form for a new Scaleway account", () => {
    expect(
      JSON.parse(buildAccountCredentials("scaleway", defaultFormValues("scaleway")).credentials),
    ).toEqual({
      name: "scw-prod",
      zones: "fr-par-1,nl-ams-1,pl-waw-1",
      token: "",
    });
  });

  it("share one record between Linode and Akamai with their own placeholders", () => {
    expect(formOf("linode").record).toBe(formOf("akamai").record);
    expect(formOf("akamai").fields[1].placeholder).toBe("Akamai API Token");
  });

  it("fill an edit from the stored text", () => {
    expect(
      fillFormFromAccount("huawei", "hw", '{"region":"eu-west-101","access_key":"AK"}'),
    ).toMatchObject({
      name: "hw",
      region: "eu-west-101",
      project_id: "",
      access_key: "AK",
    });
    expect(fillFormFromAccount("upcloud", "u", "alice:pa:ss")).toMatchObject({
      username: "alice",
      password: "pa:ss",
    });
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    expect(fillFormFromAccount("azure", "mine", "not json")).toEqual({
      ...defaultFormValues("azure"),
      name: "mine",
    });
    expect(fillFormFromAccount("civo", "c", "tok")).toMatchObject({ token: "tok", endpoint: "" });
    warn.mockRestore();
    expect(
      fillFormFromAccount(
        "alibaba",
        "a",
        '{"access_key_id":"k","access_key_secret":"s***et","region_id":"cn-x"}',
      ),
    ).toMatchObject({
      key: "k",
      secret: "s***et",
      region: "cn-x",
    });
    expect(fillFormFromAccount("digitalocean", "d", "dop***45")).toMatchObject({
      token: "dop***45",
    });
  });

  it("build AWS credentials by its own rules", () => {
    const aws = (values: Record<string, string>, context = {}) =>
      buildAccountCredentials(
        "aws",
        { name: "", region: "", key: "", secret: "", ...values },
        context,
      );
    expect(aws({ key: " AK ", secret: " S " })).toEqual({
      provider: "aws",
      name: "default",
      region: "us-east-1",
      credentials: '{"key":"AK","secret":"S","auth_type":"access_key"}',
    });
    expect(aws({}, { originalName: "corp", authType: "sso" }).credentials).toBe(
      '{"profile":"corp","auth_type":"sso"}',
    );
    // An untouched masked secret is tested by reference to the profile files.
    expect(
      aws(
        { name: "prod", key: "AK", secret: "abc***yz" },
        { originalName: "prod", listedKey: "AK", listedSecret: "abc***yz" },
      ).credentials,
    ).toBe('{"profile":"prod","auth_type":"profile"}');
    expect(() => aws({ key: "AK" })).toThrow(
      "AWS Access Key ID and Secret Access Key are required.",
    );
  });
});

describe("channels", () => {
  const channels = ["a", "b", "c", "d"].map((id) => ({
    id,
    name: id.toUpperCase(),
    method: "custom",
  }));

  it("label an account's routes", () => {
    expect(accountChannelLabel(["a", "b", "c", "d"], channels)).toBe(
      "A (webhook), B (webhook) +2 more",
    );
    expect(accountChannelLabel(["zz"], channels)).toBe("All Active Channels");
    expect(accountChannelLabel(undefined, channels)).toBe("All Active Channels");
  });

  it("read recipients once each and refuse a list without a valid one", () => {
    expect(parseEmailRecipients("Ops@x.io; ops@X.io\nnot-an-address, a@b.c")).toEqual([
      "Ops@x.io",
      "a@b.c",
    ]);
    const form = { ...emptyChannelForm(), name: "mail", method: "email", email_to: "nobody" };
    expect(validateNotificationChannel(form)).toBe(
      "Email channel requires at least one valid recipient.",
    );
  });

  it("show a Telegram chat id stored as a number as its digits", () => {
    const stored = (config: string) =>
      channelFormOf({ id: "t", name: "T", method: "telegram", config, is_active: true });
    expect(stored('{"token":"t","chat_id":-100123456789}').chat_id).toBe("-100123456789");
    expect(stored('{"token":"t","chat_id":"@ops"}').chat_id).toBe("@ops");
    expect(stored('{"token":"t","chat_id":1.5}').chat_id).toBe("");
  });

  it("send thresholds only for waste-only channels, each test with a new id", () => {
    const form = {
      ...emptyChannelForm(),
      name: "n",
      url: "https://h",
      min_savings: "20",
      min_findings: "3.7",
    };
    expect(buildNotificationChannel(form)).toMatchObject({ min_savings: null, min_findings: null });
    const waste = buildNotificationChannel({ ...form, trigger_mode: "waste_found" });
    expect(waste).toMatchObject({ trigger_mode: "waste_only", min_savings: 20, min_findings: 3 });
    expect(buildNotificationChannel(form).id).not.toBe(buildNotificationChannel(form).id);
  });

  it.each([
    [
      "error: HTTP 503 Service Unavailable",
      "Remote service is temporarily unavailable. Please retry later.",
    ],
    [
      "Webhook answered HTTP 401",
      "Authentication failed (HTTP 401). Verify tokens, bot keys, or webhook credentials.",
    ],
    [
      "Сервер недоступен",
      "The provider returned a non-English error response. Verify channel credentials, destination settings, and network connectivity.",
    ],
    ["odd failure", "odd failure"],
  ])("explain %j", (text, shown) => expect(classifyNotificationTestError(text)).toBe(shown));
});

describe("account import", () => {
  it("reads quoted CSV cells", () => {
    const rows = parseCsvRows('provider,Name\r\naws,"a, ""b"""\n\n');
    expect(rows).toEqual([{ provider: "aws", name: 'a, "b"' }]);
    expect(parseCsvRows("provider,name\n")).toEqual([]);
  });

  it("maps rows, lists the bad ones and drops repeats", () => {
    const file = JSON.stringify([
      { provider: "Google Cloud (GCP)", name: "g", json_key: { project_id: "p" } },
      { provider: "digitalocean", name: "d", token: "t" },
      { provider: "digitalocean", name: "d", token: "t" },
      "text row",
      { name: "no provider" },
      { provider: "azure", name: "half", tenant_id: "x" },
      { provider: "aws", name: "[profile x]", key: "k", secret: "s" },
      { provider: "aws", name: "sso-only" },
    ]);
    const parsed = parseImportFile("in.json", "application/json", file);
    expect(parsed.candidates.map((c) => [c.provider, c.name, c.credentials])).toEqual([
      ["gcp", "g", '{"project_id":"p"}'],
      ["digitalocean", "d", "t"],
    ]);
    expect(parsed.issues).toEqual([
      "file:in.json #4: invalid row format",
      "file:in.json #5: missing provider",
      "file:in.json #6 (half): missing required credentials",
      'file:in.json #7: AWS profile name "[profile x]" cannot contain line breaks or brackets.',
      "file:in.json #8 (sso-only): missing required credentials",
    ]);
    expect(
      parseImportFile("one.json", "", '{"provider":"vultr","name":"v","credentials":"k"}')
        .candidates,
    ).toHaveLength(1);
  });

  it("normalises discovered candidates", () => {
    const list = normalizeImportCandidates([
      { provider: "AWS", name: "p", credentials: "{}", source: "env" },
      { provider: "aws", name: "P", credentials: "{}", source: "ENV" },
      { provider: "vultr", name: "", credentials: "x" },
    ]);
    expect(list).toEqual([
      {
        id: "aws_local_aws_p_env",
        provider: "aws",
        name: "p",
        credentials: "{}",
        region: null,
        source: "env",
        import_kind: "aws_local",
      },
    ]);
  });

  it("numbers taken names", () => {
    const taken = new Set(["prod", "prod-2"]);
    expect(uniqueImportName(" prod ", taken)).toBe("prod-3");
    expect(taken.has("prod-3")).toBe(true);
    expect(uniqueImportName("", new Set())).toBe("imported-account");
  });

  it("writes templates with every column", () => {
    const csv = importTemplate("csv", new Date(2026, 0, 5));
    expect(csv.fileName).toBe("vdn-account-import-template-20260105.csv");
    const lines = csv.text.split("\n");
    expect(lines).toHaveLength(6);
    expect(lines.slice(0, 5).every((l) => l.split(",").length === 15)).toBe(true);
    const json = importTemplate("json", new Date(2026, 0, 5));
    expect(JSON.parse(json.text)).toHaveLength(4);
    expect(json.text.endsWith("}\n]\n")).toBe(true);
  });
});

describe("local API token and AI findings", () => {
  it("draws tokens from the platform's random source", () => {
    const spy = vi.spyOn(crypto, "getRandomValues");
    const token = generateApiAccessToken();
    expect(spy).toHaveBeenCalled();
    expect(token).toMatch(/^vdn_[0-9a-f]{12}4[0-9a-f]{3}[89ab][0-9a-f]{15}$/);
    spy.mockRestore();
    expect(apiTokenProblem("x".repeat(23))).toBe(
      "API Access Token must be at least 24 characters.",
    );
    expect(apiTokenProblem("x".repeat(24))).toBeNull();
    expect(apiTokenProblem("x".repeat(12) + " " + "x".repeat(12))).toBe(
      "API Access Token cannot contain whitespace.",
    );
  });

  it("lists at most 30 AI runtime findings, any provider mentioning ai", () => {
    const many = Array.from({ length: 40 }, (_, i) => ({ id: `g${i}`, provider: "ai-runtime" }));
    expect(aiRuntimeFindings(many)).toHaveLength(30);
    expect(
      aiRuntimeFindings([
        { id: "x", provider: "Baidu AI Cloud" },
        { id: "y", provider: "AWS" },
      ]),
    ).toHaveLength(1);
    expect(aiFindingLines({ id: "", resource_type: "", details: "" })).toEqual({
      title: "GPU Device",
      text: "AI runtime governance signal detected.",
    });
  });
});
