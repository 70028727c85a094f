import { Bell, Network, Route } from "lucide-preact";
import { MetricCard } from "../../components/MetricCard";
import { SectionHeading } from "./controls";
import { proxyAssignmentCount, proxyBackedChannelCount } from "./model";
import { ProxyPolicyCard } from "./proxies/ProxyPolicyCard";
import { ProxyProfileDialog } from "./proxies/ProxyProfileDialog";
import { ProxyProfileList } from "./proxies/ProxyProfileList";
import { useProxyPolicy } from "./proxies/useProxyPolicy";
import { useProxyProfiles } from "./proxies/useProxyProfiles";
import type { SectionProps } from "./section";

/** The proxy section: the default policy, then the named profiles accounts and channels use. */
export function ProxiesSection(props: SectionProps) {
  const { data } = props;
  const policy = useProxyPolicy(props);
  const profiles = useProxyProfiles(props);
  return (
    <section class="space-y-6" data-section-body="proxies">
      <div class="grid gap-4 md:grid-cols-3">
        <MetricCard
          label="Proxy Profiles"
          value={data.proxies.length}
          hint="Named reusable proxy definitions"
          icon={<Network size={18} />}
        />
        <MetricCard
          label="Account Routes"
          value={proxyAssignmentCount(data.proxyMap.entries)}
          hint="Accounts explicitly routed through a named proxy"
          icon={<Route size={18} />}
        />
        <MetricCard
          label="Notification Routes"
          value={proxyBackedChannelCount(data.channels)}
          hint="Delivery channels using a proxy profile"
          icon={<Bell size={18} />}
        />
      </div>
      <SectionHeading
        title="Proxy Policies"
        text="Set the default proxy behavior and reusable named proxies."
      />
      <ProxyPolicyCard policy={policy} />
      <ProxyProfileList proxies={data.proxies} profiles={profiles} />
      <ProxyProfileDialog profiles={profiles} />
    </section>
  );
}
