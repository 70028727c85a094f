import { describe, expect, it } from "vitest";
import {
  estimateFindingCo2e,
  formatCo2eKg,
  formatCo2eTonnes,
  summarizeFindingsCo2e,
  type Co2eFinding,
} from "./esg";

const volume: Co2eFinding = {
  provider: "AWS",
  resource_type: "EBS Volume",
  details: "Unattached",
  action_type: "DELETE",
  estimated_monthly_cost: 100,
};

describe("CO2e estimate", () => {
  it("prices an unattached volume by the storage profile", () => {
    const estimate = estimateFindingCo2e(volume);
    expect(estimate.profile).toBe("storage");
    expect(estimate.monthlyCo2eKg).toBeCloseTo(22);
    expect(estimate.annualCo2eKg).toBeCloseTo(264);
    expect(estimateFindingCo2e({ ...volume, action_type: "archive" }).monthlyCo2eKg).toBeCloseTo(
      12.1,
    );
  });

  it.each([
    ["GPU node", "gpu_compute"],
    ["Machine Learning endpoint", "gpu_compute"],
    ["SageMaker html", "gpu_compute"], // "ml" ending a word
    ["OpenAI deployment", "gpu_compute"], // "ai" ending a word
    ["aim instance", "compute"], // "ai" not ending a word
    ["gpus", "default"], // "gpu" as a whole word only
    ["RDS instance", "database"],
    ["rdsx", "default"],
    ["Azure SQL", "database"],
    ["mysql-like", "database"],
    ["Elasticache", "database"],
    ["VM", "compute"],
    ["vm_disk", "storage"], // the underscore joins words
    ["Kubernetes", "compute"],
    ["S3 bucket", "storage"],
    ["file system", "storage"],
    ["Elastic IP", "network"],
    ["ipv4", "default"],
    ["NAT", "network"],
    ["Lambda", "serverless"],
    ["App Service", "serverless"],
    ["Something else", "default"],
  ])("%j falls under %s", (resourceType, profile) => {
    expect(
      estimateFindingCo2e({ resource_type: resourceType, estimated_monthly_cost: 1 }).profile,
    ).toBe(profile);
  });

  it.each([
    ["DELETE", 1],
    ["rightsize", 0.65],
    ["ARCHIVE", 0.55],
    ["Stop", 0.8],
    ["PAUSE", 0.8],
    ["RESTART", 0.7],
    [undefined, 0.7],
    ["constructor", 0.7],
  ])("action %s weighs %s", (action, multiplier) => {
    expect(estimateFindingCo2e({ ...volume, action_type: action }).actionMultiplier).toBe(
      multiplier,
    );
  });

  it.each([[-5], [0], [Number.NaN], [Number.POSITIVE_INFINITY], [null], [undefined]])(
    "a cost of %s gives 0 kg",
    (cost) => {
      expect(estimateFindingCo2e({ ...volume, estimated_monthly_cost: cost }).monthlyCo2eKg).toBe(
        0,
      );
    },
  );

  it("sums findings", () => {
    const summary = summarizeFindingsCo2e([volume, { ...volume, action_type: "ARCHIVE" }]);
    expect(summary.resourceCount).toBe(2);
    expect(summary.totalMonthlyCo2eKg).toBeCloseTo(34.1);
    expect(summary.totalAnnualCo2eKg).toBeCloseTo(409.2);
    expect(summarizeFindingsCo2e([])).toEqual({
      totalMonthlyCo2eKg: 0,
      totalAnnualCo2eKg: 0,
      resourceCount: 0,
    });
  });

  it("formats kilograms and tonnes", () => {
    expect(formatCo2eTonnes(1500)).toBe("1.50 t CO2e");
    expect(formatCo2eKg(3.26)).toBe("3.3 kg CO2e");
    expect(formatCo2eKg(3.26, 2)).toBe("3.26 kg CO2e");
  });
});
