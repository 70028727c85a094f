import { Bell, Cloud, Network } from "lucide-preact";
import { MetricCard } from "../../../components/MetricCard";
import { cardClass } from "../controls";
import { customRouteCount, proxyAssignmentCount } from "../model";
import type { SectionProps } from "../section";

type Data = SectionProps["data"];

/** How many accounts there are, how many use a named proxy and how many route notifications. */
export function AccountMetrics({ data }: { data: Data }) {
  const total = data.awsProfiles.length + data.cloudAccounts.length;
  const proxyMap = data.proxyMap.entries;
  const channelMap = data.channelMap.entries;
  return (
    <div class="grid gap-4 md:grid-cols-3">
      <MetricCard
        label="Connected Accounts"
        value={total}
        hint={`${data.awsProfiles.length} AWS profiles + ${data.cloudAccounts.length} cloud accounts`}
        icon={<Cloud size={18} />}
      />
      <MetricCard
        label="Proxy Assignments"
        value={proxyAssignmentCount(proxyMap)}
        hint="Accounts using a named outbound proxy"
        icon={<Network size={18} />}
      />
      <MetricCard
        label="Custom Notification Routes"
        value={customRouteCount(channelMap)}
        hint="Accounts overriding default notification delivery"
        icon={<Bell size={18} />}
      />
    </div>
  );
}

/** The connected accounts by kind, those with a notification route, and the operator's note. */
export function AccountCards({ data }: { data: Data }) {
  const total = data.awsProfiles.length + data.cloudAccounts.length;
  const routed = Object.values(data.channelMap.entries).filter((list) => list.length > 0).length;
  return (
    <div class="grid gap-4 md:grid-cols-3">
      <div class={cardClass}>
        <div class="text-xs font-semibold text-slate-500 dark:text-slate-400 uppercase">
          Connected
        </div>
        <div class="text-2xl font-bold" data-testid="connected-count">
          {total}
        </div>
        <p class="text-xs text-slate-500 dark:text-slate-400">
          {data.awsProfiles.length} AWS local profiles and {data.cloudAccounts.length} cloud API
          accounts.
        </p>
      </div>
      <div class={cardClass}>
        <div class="text-xs font-semibold text-slate-500 dark:text-slate-400 uppercase">
          Notification Routing
        </div>
        <div class="text-2xl font-bold">{routed}</div>
        <p class="text-xs text-slate-500 dark:text-slate-400">
          Accounts already mapped to explicit channels or all-active delivery.
        </p>
      </div>
      <div class={cardClass}>
        <div class="text-xs font-semibold text-slate-500 dark:text-slate-400 uppercase">
          Operator Note
        </div>
        <p class="mt-1 text-xs text-slate-500 dark:text-slate-400">
          Connection tests run from this machine and stay on it. Run one before handing an account
          to scheduled scans.
        </p>
      </div>
    </div>
  );
}
