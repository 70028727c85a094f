import { PageHeader } from "./PageHeader";
import { PageShell } from "./PageShell";

interface ScreenPlaceholderProps {
  screen: string;
  title: string;
  subtitle?: string;
  details?: Record<string, unknown>;
}

/** Stands in for a screen that is not built yet. */
export function ScreenPlaceholder({ screen, title, subtitle, details }: ScreenPlaceholderProps) {
  const shown = Object.entries(details ?? {}).filter(([, value]) => value !== undefined);
  return (
    <PageShell>
      <div data-screen={screen}>
        <PageHeader title={title} subtitle={subtitle} />
        <p class="mt-8 rounded-xl border border-dashed border-slate-300 p-6 text-sm text-slate-500 dark:border-slate-700 dark:text-slate-400">
          This screen is not built yet.
        </p>
        {shown.length > 0 && (
          <dl class="mt-4 text-xs text-slate-500 dark:text-slate-400" data-testid="screen-props">
            {shown.map(([key, value]) => (
              <div key={key} data-prop={key}>
                <dt class="inline font-semibold">{key}: </dt>
                <dd class="inline font-mono">{JSON.stringify(value)}</dd>
              </div>
            ))}
          </dl>
        )}
      </div>
    </PageShell>
  );
}
