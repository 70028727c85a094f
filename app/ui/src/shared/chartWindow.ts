/** A time-axis label: time of day for windows up to a week, month and day beyond. */
export function formatChartTimeLabel(unixSeconds: number, windowDays: number): string {
  const date = new Date(unixSeconds * 1000);
  if (windowDays <= 7) {
    return date.toLocaleTimeString(undefined, { hour: "2-digit", minute: "2-digit" });
  }
  return date.toLocaleDateString(undefined, { month: "numeric", day: "numeric" });
}

/** The largest number of labels on a time axis. */
export function chartTickLimit(windowDays: number): number {
  return windowDays <= 7 ? 12 : 10;
}
