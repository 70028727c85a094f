import { Bell, CheckCircle2, Network, Plus } from "lucide-preact";
import { MetricCard } from "../../components/MetricCard";
import { channelFormOf, emptyChannelForm } from "./channels";
import { primaryButton, SectionHeading } from "./controls";
import { proxyBackedChannelCount } from "./model";
import { ChannelEditorDialog } from "./notifications/ChannelEditorDialog";
import { ChannelList } from "./notifications/ChannelList";
import { TestFeedbackPanel } from "./notifications/TestFeedbackPanel";
import { useChannelEditor } from "./notifications/useChannelEditor";
import { useChannelList } from "./notifications/useChannelList";
import { useChannelTest } from "./notifications/useChannelTest";
import type { SectionProps } from "./section";

/** The notification section: the channels, their editor and how the last test went. */
export function ChannelsSection(props: SectionProps) {
  const channels = props.data.channels;
  const test = useChannelTest(props.showMessage);
  const list = useChannelList(props, test.runTest);
  const editor = useChannelEditor(props, test.runTest);
  const feedbackPanel = <TestFeedbackPanel feedback={test.feedback} onDismiss={test.dismiss} />;

  return (
    <section class="space-y-6" data-section-body="notifications">
      <div class="grid gap-4 md:grid-cols-3">
        <MetricCard
          label="Channels"
          value={channels.length}
          hint="Total configured destinations"
          icon={<Bell size={18} />}
        />
        <MetricCard
          label="Active"
          value={channels.filter((c) => c.is_active).length}
          hint="Channels enabled for delivery"
          icon={<CheckCircle2 size={18} />}
        />
        <MetricCard
          label="Proxy-backed"
          value={proxyBackedChannelCount(channels)}
          hint="Channels using a named proxy profile"
          icon={<Network size={18} />}
        />
      </div>
      <SectionHeading
        title="Alert Channels"
        text="Configure where you want to receive alerts."
        actions={
          <button
            type="button"
            class={primaryButton}
            onClick={() => editor.open(emptyChannelForm())}
          >
            <Plus size={16} /> Add Channel
          </button>
        }
      />
      <ChannelList
        channels={channels}
        proxies={props.data.proxies}
        actions={list}
        onEdit={(channel) => editor.open(channelFormOf(channel))}
      />
      {!editor.form && feedbackPanel}
      <ChannelEditorDialog editor={editor} proxies={props.data.proxies} feedback={feedbackPanel} />
    </section>
  );
}
