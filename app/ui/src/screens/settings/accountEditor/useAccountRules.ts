import { useRef, useState } from "preact/hooks";
import { updateAccountRuleConfig, type ScanRule } from "../../../bridge/commands/accounts";
import { settingsErrorText } from "../model";
import type { SectionProps } from "../section";

/**
 * The scan rules shown in the editor: a provider's defaults while adding, an account's own while
 * editing. A list that arrives after the editor moved on to another provider or account is dropped.
 */
export function useAccountRules(showMessage: SectionProps["showMessage"]) {
  const [rules, setRules] = useState<ScanRule[]>([]);
  const rulesFor = useRef("");

  const load = async (read: () => Promise<ScanRule[] | null>, tag: string) => {
    rulesFor.current = tag;
    try {
      const list = (await read()) ?? [];
      if (rulesFor.current === tag) setRules(list);
    } catch (error) {
      console.error("Failed to load scan rules:", error);
      if (rulesFor.current === tag) setRules([]);
    }
  };

  /** Switches a rule; a saved account's switch is stored at once and undone when that fails. */
  const toggle = async (rule: ScanRule, enabled: boolean, accountId: string | null) => {
    const before = rules;
    setRules(rules.map((r) => (r.id === rule.id ? { ...r, enabled } : r)));
    if (!accountId) return;
    try {
      await updateAccountRuleConfig({
        accountId,
        ruleId: rule.id,
        enabled,
        params: rule.params || "{}",
      });
    } catch (error) {
      setRules(before);
      showMessage(`Failed to update rule: ${settingsErrorText(error)}`, "error");
    }
  };

  /** Stores every rule's switch for this account (after a save). */
  const store = async (accountId: string) => {
    for (const rule of rules) {
      await updateAccountRuleConfig({
        accountId,
        ruleId: rule.id,
        enabled: rule.enabled,
        params: rule.params || "{}",
      });
    }
  };

  return { rules, clear: () => setRules([]), load, toggle, store };
}

export type AccountRules = ReturnType<typeof useAccountRules>;
