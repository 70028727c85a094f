// The credential form of each provider as data: its fields, placeholders, masked fields and
// defaults, which members of the form make the credential text that is tested and stored, and
// how a stored text that is not JSON fills the form again (credentialForms.ts reads them). The
// JSON member names are what the connection test and the scanners read.

export interface CredentialField {
  key: string;
  placeholder: string;
  masked?: boolean;
  /** Rows of a text area; a single-line input without. */
  rows?: number;
  defaultValue?: string;
}

/** How the credential text is made from the form. */
type TextForm =
  | { kind: "whole_form" } // the JSON of every field, name included
  | { kind: "members"; members: [member: string, field: string][] } // a JSON object of some fields
  | { kind: "field"; field: string }; // one field's text alone

/** How a stored text that is not JSON fills the form. */
type Fallback = "none" | "token" | "user_colon_password";

export interface ProviderForm {
  /** The form record: Linode and Akamai share one. */
  record: string;
  fields: CredentialField[];
  text: TextForm;
  fallback: Fallback;
}

const name = (defaultValue: string): CredentialField => ({
  key: "name",
  placeholder: "Account Name",
  defaultValue,
});
const secret = (key: string, placeholder: string): CredentialField => ({
  key,
  placeholder,
  masked: true,
});
const plain = (key: string, placeholder: string, defaultValue?: string): CredentialField => ({
  key,
  placeholder,
  defaultValue,
});
const endpoint = (host: string) => plain("endpoint", `Endpoint (optional, default: ${host})`);
const region = (example: string, key = "region") => plain(key, `Region (e.g. ${example})`, example);

const wholeForm = (record: string, fields: CredentialField[], fallback: Fallback = "none") => ({
  record,
  fields,
  text: { kind: "whole_form" } as TextForm,
  fallback,
});

const tokenForm = (record: string, accountName: string, field: CredentialField) => ({
  record,
  fields: [name(accountName), field],
  text: { kind: "field", field: field.key } as TextForm,
  fallback: "none" as Fallback,
});

const s3Form = (
  key: string,
  accountName: string,
  defaultRegion: string,
  endpointField: CredentialField,
  keyLabels: [string, string] = ["Access Key", "Secret Key"],
) =>
  wholeForm(key, [
    name(accountName),
    region(defaultRegion),
    endpointField,
    plain("access_key", keyLabels[0]),
    secret("secret_key", keyLabels[1]),
  ]);
const s3Optional = (host: string) => endpoint(host);
const s3Required = (example: string) => plain("endpoint", `Endpoint (required, e.g. ${example})`);

/** Every provider key of the provider catalogue, with its form. */
export const providerForms: Readonly<Record<string, ProviderForm>> = {
  aws: {
    record: "aws",
    fields: [
      plain("name", "Profile Name (e.g. prod)", "default"),
      plain("region", "Default Region (e.g. us-east-1)", "us-east-1"),
      plain("key", "Access Key ID"),
      secret("secret", "Secret Access Key"),
    ],
    text: { kind: "field", field: "key" }, // built by its own rules (buildAccountCredentials)
    fallback: "none",
  },
  azure: {
    record: "azure",
    fields: [
      name("azure-prod"),
      plain("subscription_id", "Subscription ID"),
      plain("tenant_id", "Tenant ID"),
      plain("client_id", "Client ID"),
      secret("client_secret", "Client Secret"),
    ],
    text: {
      kind: "members",
      members: [
        ["subscription_id", "subscription_id"],
        ["tenant_id", "tenant_id"],
        ["client_id", "client_id"],
        ["client_secret", "client_secret"],
      ],
    },
    fallback: "none",
  },
  gcp: {
    record: "gcp",
    fields: [
      name("gcp-prod"),
      { key: "json_key", placeholder: "Paste JSON Key Content Here...", rows: 5 },
    ],
    text: { kind: "field", field: "json_key" },
    fallback: "none",
  },
  alibaba: {
    record: "alibaba",
    fields: [
      name("ali-prod"),
      plain("region", "Region ID (e.g. cn-hangzhou)", "cn-hangzhou"),
      plain("key", "Access Key ID"),
      secret("secret", "Access Key Secret"),
    ],
    text: {
      kind: "members",
      members: [
        ["access_key_id", "key"],
        ["access_key_secret", "secret"],
        ["region_id", "region"],
      ],
    },
    fallback: "none",
  },
  digitalocean: tokenForm("digitalocean", "do-prod", secret("token", "Personal Access Token")),
  cloudflare: {
    record: "cloudflare",
    fields: [
      name("cf-prod"),
      plain("account_id", "Account ID"),
      secret("token", "API Token (Read Privileges)"),
    ],
    text: {
      kind: "members",
      members: [
        ["token", "token"],
        ["account_id", "account_id"],
      ],
    },
    fallback: "none",
  },
  vultr: tokenForm("vultr", "vultr-prod", secret("api_key", "Vultr API Key")),
  linode: tokenForm("linode", "linode-prod", secret("token", "Personal Access Token")),
  akamai: tokenForm("linode", "linode-prod", secret("token", "Akamai API Token")),
  hetzner: tokenForm("hetzner", "hetzner-prod", secret("token", "Hetzner API Token")),
  scaleway: wholeForm(
    "scaleway",
    [
      name("scw-prod"),
      plain(
        "zones",
        "Zones (comma-separated, e.g. fr-par-1,nl-ams-1)",
        "fr-par-1,nl-ams-1,pl-waw-1",
      ),
      secret("token", "Scaleway API Token"),
    ],
    "token",
  ),
  exoscale: wholeForm("exoscale", [
    name("exo-prod"),
    endpoint("api-ch-gva-2.exoscale.com"),
    plain("api_key", "API Key"),
    secret("secret_key", "Secret Key"),
  ]),
  leaseweb: wholeForm(
    "leaseweb",
    [name("leaseweb-prod"), endpoint("api.leaseweb.com"), secret("token", "Leaseweb API Token")],
    "token",
  ),
  upcloud: wholeForm(
    "upcloud",
    [
      name("upcloud-prod"),
      endpoint("api.upcloud.com"),
      plain("username", "UpCloud Username"),
      secret("password", "UpCloud Password"),
    ],
    "user_colon_password",
  ),
  gcore: wholeForm(
    "gcore",
    [
      name("gcore-prod"),
      endpoint("api.gcore.com"),
      secret("token", "Gcore API Token"),
      plain("project_id", "Project ID"),
      plain("region_id", "Region ID"),
    ],
    "token",
  ),
  contabo: wholeForm(
    "contabo",
    [
      name("contabo-prod"),
      endpoint("api.contabo.com"),
      secret("token", "API Token (optional)"),
      plain("client_id", "Client ID (optional)"),
      secret("client_secret", "Client Secret (optional)"),
      plain("username", "Username (optional)"),
      secret("password", "Password (optional)"),
    ],
    "token",
  ),
  civo: wholeForm(
    "civo",
    [name("civo-prod"), endpoint("api.civo.com"), secret("token", "Civo API Token")],
    "token",
  ),
  equinix: wholeForm(
    "equinix",
    [
      name("equinix-prod"),
      endpoint("api.equinix.com/metal/v1"),
      plain("project_id", "Project ID (optional)"),
      secret("token", "Equinix Metal API Token"),
    ],
    "token",
  ),
  rackspace: wholeForm(
    "rackspace",
    [
      name("rackspace-prod"),
      endpoint("dfw.servers.api.rackspacecloud.com/v2"),
      plain("project_id", "Project ID (optional)"),
      secret("token", "Rackspace API Token"),
    ],
    "token",
  ),
  openstack: wholeForm(
    "openstack",
    [
      name("openstack-prod"),
      plain("endpoint", "Endpoint (required, e.g. your-openstack-api/v2)"),
      plain("project_id", "Project/Tenant ID (optional)"),
      secret("token", "OpenStack API Token"),
    ],
    "token",
  ),
  ionos: wholeForm(
    "ionos",
    [name("ionos-prod"), endpoint("api.ionos.com/cloudapi/v6"), secret("token", "IONOS API Token")],
    "token",
  ),
  ovh: wholeForm("ovh", [
    name("ovh-prod"),
    plain("endpoint", "Endpoint (eu/us/ca or full URL)", "eu"),
    plain("project_id", "Project ID (optional)"),
    plain("application_key", "Application Key"),
    secret("application_secret", "Application Secret"),
    secret("consumer_key", "Consumer Key"),
  ]),
  oracle: wholeForm("oracle", [
    name("oracle-prod"),
    plain("tenancy_id", "Tenancy OCID"),
    plain("user_id", "User OCID"),
    plain("fingerprint", "Fingerprint"),
    plain("region", "Region", "us-ashburn-1"),
    { key: "private_key", placeholder: "Private Key (PEM)...", rows: 3 },
  ]),
  ibm: wholeForm("ibm", [
    name("ibm-prod"),
    secret("api_key", "IBM Cloud API Key"),
    region("us-south"),
    plain(
      "cos_endpoint",
      "COS Endpoint (optional, e.g. https://s3.us-south.cloud-object-storage.appdomain.cloud)",
    ),
    plain("cos_service_instance_id", "COS Service Instance ID (optional)"),
  ]),
  huawei: wholeForm("huawei", [
    name("hw-prod"),
    region("cn-north-4"),
    plain("project_id", "Project ID"),
    plain("access_key", "Access Key"),
    secret("secret_key", "Secret Key"),
  ]),
  tencent: wholeForm("tencent", [
    name("tc-prod"),
    region("ap-guangzhou"),
    plain("secret_id", "Secret ID"),
    secret("secret_key", "Secret Key"),
  ]),
  volcengine: wholeForm("volcengine", [
    name("volc-prod"),
    region("cn-beijing"),
    plain("access_key", "Access Key"),
    secret("secret_key", "Secret Key"),
  ]),
  baidu: wholeForm("baidu", [
    name("baidu-prod"),
    region("bj"),
    plain("access_key", "Access Key"),
    secret("secret_key", "Secret Key"),
  ]),
  tianyi: wholeForm("tianyi", [
    name("ctyun-prod"),
    region("cn-east-1"),
    plain("access_key", "Access Key"),
    secret("secret_key", "Secret Key"),
  ]),
  wasabi: s3Form("wasabi", "wasabi-prod", "us-east-1", s3Optional("s3.{region}.wasabisys.com")),
  backblaze: s3Form(
    "backblaze",
    "backblaze-prod",
    "us-west-004",
    s3Optional("s3.{region}.backblazeb2.com"),
    ["Application Key ID", "Application Key"],
  ),
  idrive: s3Form(
    "idrive",
    "idrive-prod",
    "us-east-1",
    s3Required("https://your-region.idrivee2-1.com"),
  ),
  storj: s3Form("storj", "storj-prod", "us-east-1", s3Optional("gateway.storjshare.io")),
  dreamhost: s3Form(
    "dreamhost",
    "dreamhost-prod",
    "us-east-1",
    s3Optional("objects-{region}.dream.io"),
  ),
  cloudian: s3Form(
    "cloudian",
    "cloudian-prod",
    "us-east-1",
    s3Required("https://s3.hyperstore.example.com"),
  ),
  s3compatible: s3Form(
    "s3compatible",
    "s3-compatible-prod",
    "us-east-1",
    plain("endpoint", "S3 Endpoint (required, e.g. https://s3.example.com)"),
  ),
  minio: s3Form("minio", "minio-prod", "us-east-1", {
    key: "endpoint",
    placeholder: "Endpoint (default: http://localhost:9000)",
    defaultValue: "http://localhost:9000",
  }),
  ceph: s3Form("ceph", "ceph-prod", "us-east-1", {
    key: "endpoint",
    placeholder: "Endpoint (default: http://localhost:7480)",
    defaultValue: "http://localhost:7480",
  }),
  lyve: s3Form("lyve", "lyve-prod", "us-west-1", s3Optional("s3.{region}.lyvecloud.seagate.com")),
  dell: s3Form("dell", "dell-ecs-prod", "us-east-1", s3Required("https://ecs.example.com:9021")),
  storagegrid: s3Form(
    "storagegrid",
    "storagegrid-prod",
    "us-east-1",
    s3Required("https://storagegrid.example.com:10443"),
  ),
  scality: s3Form(
    "scality",
    "scality-prod",
    "us-east-1",
    s3Required("https://s3.scality.example.com"),
  ),
  hcp: s3Form("hcp", "hcp-prod", "us-east-1", s3Required("https://tenant.hcp.example.com")),
  qumulo: s3Form(
    "qumulo",
    "qumulo-prod",
    "us-east-1",
    s3Required("https://qumulo.example.com:9000"),
  ),
  nutanix: s3Form(
    "nutanix",
    "nutanix-prod",
    "us-east-1",
    s3Required("https://objects.nutanix.example.com"),
  ),
  flashblade: s3Form(
    "flashblade",
    "flashblade-prod",
    "us-east-1",
    s3Required("https://flashblade.example.com"),
  ),
  greenlake: s3Form(
    "greenlake",
    "greenlake-prod",
    "us-east-1",
    s3Required("https://greenlake.example.com"),
  ),
};
