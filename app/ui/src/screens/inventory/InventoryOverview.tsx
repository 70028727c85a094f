import { GuidePanel } from "../../components/GuidePanel";
import { MetricCard } from "../../components/MetricCard";
import { formatCount } from "./inventory";

interface InventoryOverviewProps {
  providersInScope: number;
  findingsInView: number;
  detailCount: number;
  detailWaste: number;
  format: (usd: number) => string;
}

/** The guide to the screen and the three figures of the current slice. */
export function InventoryOverview({
  providersInScope,
  findingsInView,
  detailCount,
  detailWaste,
  format,
}: InventoryOverviewProps) {
  return (
    <>
      <GuidePanel
        columns={[
          [
            "Use This For",
            "Compare provider-level inventory, waste concentration, and share of impact before assigning owners or exporting a subset.",
          ],
          [
            "Current Slice",
            `${providersInScope} providers in scope, ${findingsInView} findings in detail view, potential waste ${format(detailWaste)}/mo.`,
          ],
          [
            "Operator Workflow",
            "Select providers first, narrow the detailed table second, then export only the rows and columns that the responsible owner needs.",
          ],
        ]}
      />
      <div class="grid gap-4 md:grid-cols-3">
        <MetricCard
          label="Providers In Scope"
          value={formatCount(providersInScope)}
          hint="Selected providers, or all providers when no selection is active."
        />
        <MetricCard
          label="Detail Rows"
          value={formatCount(detailCount)}
          hint="Visible findings after provider and keyword filtering."
        />
        <MetricCard
          label="Potential Waste"
          value={format(detailWaste)}
          hint="Combined monthly waste amount for the current detail slice."
        />
      </div>
    </>
  );
}
