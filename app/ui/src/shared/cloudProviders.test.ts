import { describe, expect, it } from "vitest";
import { figures } from "../testing/backEndContracts";
import {
  cloudProviderFilterOptions,
  cloudProviderOptions,
  normalizeProviderToken,
  providerMatchesFilter,
  resolveProviderKey,
} from "./cloudProviders";

describe("provider catalogue", () => {
  it("lists every provider key once, and the filter list starts with All", () => {
    expect(new Set(cloudProviderOptions.map((row) => row.value)).size).toBe(
      cloudProviderOptions.length,
    );
    expect(cloudProviderFilterOptions[0]).toEqual({ value: "All", label: "All Providers" });
    expect(cloudProviderFilterOptions).toHaveLength(cloudProviderOptions.length + 1);
  });

  it.skipIf(!figures)("holds as many providers as the back end has keys", () => {
    expect(cloudProviderOptions).toHaveLength(figures!.provider_keys);
  });

  it("normalises to lower-case letters and digits", () => {
    expect(normalizeProviderToken("Google Cloud (GCP)")).toBe("googlecloudgcp");
    expect(normalizeProviderToken("IDrive e2")).toBe("idrivee2");
    expect(normalizeProviderToken("Ünïcode-Ω")).toBe("ncode");
  });

  it.each([
    ["AWS (Local)", "aws"],
    ["OVHcloud", "ovh"],
    ["Google Cloud", "gcp"],
    ["Tencent Cloud", "tencent"],
    ["azure", "azure"],
    ["S3", "cloudian"], // first row in display order whose label contains "s3"
    ["MinIO", "minio"],
    ["", ""],
    ["   ", "   "],
    ["--", "--"],
    ["unknown", "unknown"],
  ])("resolveProviderKey(%j) is %j", (name, key) => {
    expect(resolveProviderKey(name)).toBe(key);
  });

  it.each([
    ["All", "anything at all", true],
    ["gcp", "GCP", true],
    ["gcp", "Google Cloud (GCP)", true],
    ["gcp", "AWS", false],
    ["aws", "", true],
    ["ovh", "OVHcloud", true],
    ["custom", "Custom", true],
    ["custom", "customer", false],
  ])("providerMatchesFilter(%j, %j) is %j", (filter, provider, expected) => {
    expect(providerMatchesFilter(filter, provider)).toBe(expected);
  });
});
