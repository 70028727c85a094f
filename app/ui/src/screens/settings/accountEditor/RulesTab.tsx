import type { ScanRule } from "../../../bridge/commands/accounts";
import { Switch } from "../controls";

/** The provider's or account's scan rules, each with its switch. */
export function RulesTab({
  rules,
  onToggle,
}: {
  rules: readonly ScanRule[];
  onToggle: (rule: ScanRule, enabled: boolean) => void;
}) {
  return (
    <div class="space-y-3" data-testid="rules-tab">
      {rules.length === 0 ? (
        <p class="text-sm text-slate-500">No configurable rules found for this provider.</p>
      ) : (
        rules.map((rule) => (
          <div key={rule.id} class="flex items-start justify-between gap-3" data-rule={rule.id}>
            <div>
              <div class="text-sm font-semibold">{rule.name}</div>
              <div class="text-xs text-slate-500">{rule.description}</div>
            </div>
            <Switch
              checked={rule.enabled}
              label={rule.name}
              onChange={(next) => onToggle(rule, next)}
            />
          </div>
        ))
      )}
      <p class="text-xs text-slate-500">
        Enabled rules will be applied during the next scan. Disabling a rule skips that check
        entirely for this account.
      </p>
    </div>
  );
}
