import { describe, expect, it } from "vitest";
import { chartTickLimit, formatChartTimeLabel } from "./chartWindow";

describe("chart time axis", () => {
  const at = new Date(2025, 2, 7, 9, 5).getTime() / 1000;

  it.each([
    [1, 12],
    [7, 12],
    [8, 10],
    [30, 10],
    [90, 10],
  ])("a %d-day window shows at most %d labels", (days, limit) => {
    expect(chartTickLimit(days)).toBe(limit);
  });

  it("labels short windows by time of day and longer ones by date", () => {
    const time = formatChartTimeLabel(at, 7);
    expect(time).toBe(
      new Date(at * 1000).toLocaleTimeString(undefined, { hour: "2-digit", minute: "2-digit" }),
    );
    expect(time).toMatch(/09.05/);
    const date = formatChartTimeLabel(at, 30);
    expect(date).toMatch(/3.*7|7.*3/);
    expect(date).not.toMatch(/2025|09:05/);
  });
});
