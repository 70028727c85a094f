export interface ProviderOption {
  value: string;
  label: string;
}

/** Every provider, in the display order of every provider list. */
export const cloudProviderOptions: readonly ProviderOption[] = [
  { value: "alibaba", label: "Alibaba Cloud" },
  { value: "aws", label: "AWS" },
  { value: "azure", label: "Azure" },
  { value: "baidu", label: "Baidu AI Cloud" },
  { value: "cloudflare", label: "Cloudflare" },
  { value: "digitalocean", label: "DigitalOcean" },
  { value: "gcp", label: "Google Cloud (GCP)" },
  { value: "huawei", label: "Huawei Cloud" },
  { value: "ibm", label: "IBM Cloud" },
  { value: "linode", label: "Linode" },
  { value: "akamai", label: "Akamai Connected Cloud" },
  { value: "hetzner", label: "Hetzner" },
  { value: "scaleway", label: "Scaleway" },
  { value: "exoscale", label: "Exoscale" },
  { value: "leaseweb", label: "Leaseweb" },
  { value: "upcloud", label: "UpCloud" },
  { value: "gcore", label: "Gcore" },
  { value: "contabo", label: "Contabo" },
  { value: "civo", label: "Civo" },
  { value: "equinix", label: "Equinix Metal" },
  { value: "rackspace", label: "Rackspace" },
  { value: "openstack", label: "OpenStack" },
  { value: "wasabi", label: "Wasabi" },
  { value: "backblaze", label: "Backblaze B2" },
  { value: "idrive", label: "IDrive e2" },
  { value: "storj", label: "Storj DCS" },
  { value: "dreamhost", label: "DreamHost DreamObjects" },
  { value: "cloudian", label: "Cloudian HyperStore (S3)" },
  { value: "s3compatible", label: "Generic S3-Compatible" },
  { value: "minio", label: "MinIO (S3-Compatible)" },
  { value: "ceph", label: "Ceph RGW (S3-Compatible)" },
  { value: "lyve", label: "Seagate Lyve Cloud" },
  { value: "dell", label: "Dell EMC ECS (S3)" },
  { value: "storagegrid", label: "NetApp StorageGRID (S3)" },
  { value: "scality", label: "Scality (S3)" },
  { value: "hcp", label: "Hitachi HCP (S3)" },
  { value: "qumulo", label: "Qumulo (S3)" },
  { value: "nutanix", label: "Nutanix Objects (S3)" },
  { value: "flashblade", label: "Pure Storage FlashBlade (S3)" },
  { value: "greenlake", label: "HPE GreenLake (S3)" },
  { value: "ionos", label: "IONOS Cloud" },
  { value: "oracle", label: "Oracle Cloud" },
  { value: "ovh", label: "OVHcloud" },
  { value: "tencent", label: "Tencent Cloud" },
  { value: "tianyi", label: "Tianyi Cloud" },
  { value: "volcengine", label: "Volcengine" },
  { value: "vultr", label: "Vultr" },
];

export const cloudProviderFilterOptions: readonly ProviderOption[] = [
  { value: "All", label: "All Providers" },
  ...cloudProviderOptions,
];

export function normalizeProviderToken(text: string | null | undefined): string {
  return String(text ?? "")
    .toLowerCase()
    .replace(/[^a-z0-9]/g, "");
}

function tokenMatchesRow(token: string, row: ProviderOption): boolean {
  return [row.value, row.label].some((candidate) => {
    const normalized = normalizeProviderToken(candidate);
    return token.includes(normalized) || normalized.includes(token);
  });
}

/** The provider key for a provider name as findings, accounts or files carry it. */
export function resolveProviderKey(name: string): string {
  const token = normalizeProviderToken(name);
  if (!token) return name;
  return cloudProviderOptions.find((row) => tokenMatchesRow(token, row))?.value ?? name;
}

/** Whether a finding's provider text belongs under a provider filter value. */
export function providerMatchesFilter(
  filter: string,
  provider: string | null | undefined,
): boolean {
  if (filter === "All") return true;
  const text = normalizeProviderToken(provider);
  const row = cloudProviderOptions.find((option) => option.value === filter);
  if (!row) return text === normalizeProviderToken(filter);
  return tokenMatchesRow(text, row);
}
