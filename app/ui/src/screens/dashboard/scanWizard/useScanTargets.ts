import { useEffect, useState } from "preact/hooks";
import {
  listAwsProfiles,
  listCloudProfiles,
  type CloudAccount,
} from "../../../bridge/commands/accounts";

/** An account the scan can cover: a saved one, or a local AWS profile. */
export interface AccountEntry extends Partial<CloudAccount> {
  id: string;
  provider: string;
  name: string;
  saved: boolean;
}

export const AWS_LOCAL = "aws_local:";
export const DEMO_ENTRY: AccountEntry = {
  id: "demo",
  provider: "AWS",
  name: "Demo Environment",
  saved: false,
};

async function loadEntries(): Promise<AccountEntry[]> {
  const saved = await listCloudProfiles();
  const profiles = await listAwsProfiles().catch(() => []);
  return [
    ...(saved ?? []).map((account) => ({ ...account, saved: true })),
    ...(profiles ?? []).map((profile) => ({
      id: AWS_LOCAL + profile.name,
      provider: "AWS (Local)",
      name: profile.name,
      saved: false,
    })),
  ];
}

/**
 * What the scan covers: the accounts listed and chosen (the only one chosen at once), and the
 * local Kubernetes and AI device scans with their options. Each opening starts afresh;
 * `onChange` runs on every choice the user makes.
 */
export function useScanTargets(isOpen: boolean, demoMode: boolean, onChange: () => void) {
  const [entries, setEntries] = useState<AccountEntry[]>([]);
  const [selection, setSelection] = useState<string[]>([]);
  const [kubernetes, setKubernetes] = useState(false);
  const [kubeconfigPath, setKubeconfigPath] = useState("~/.kube/config");
  const [kubeContext, setKubeContext] = useState("");
  const [aiRuntime, setAiRuntime] = useState(true);

  useEffect(() => {
    if (!isOpen) return;
    setSelection([]);
    setKubernetes(false);
    setKubeconfigPath("~/.kube/config");
    setKubeContext("");
    setAiRuntime(true);
    if (demoMode) {
      setEntries([DEMO_ENTRY]);
      setSelection([DEMO_ENTRY.id]);
      return;
    }
    let active = true;
    loadEntries()
      .then((loaded) => {
        if (!active) return;
        setEntries(loaded);
        if (loaded.length === 1) setSelection([loaded[0].id]);
      })
      .catch((failure) => console.error("Failed to load accounts:", failure));
    return () => {
      active = false;
    };
  }, [isOpen, demoMode]);

  const toggle = (id: string) => {
    onChange();
    setSelection((current) =>
      current.includes(id) ? current.filter((value) => value !== id) : [...current, id],
    );
  };
  const allSelected = entries.length > 0 && entries.every((e) => selection.includes(e.id));
  const toggleAll = () => {
    onChange();
    setSelection(allSelected ? [] : entries.map((entry) => entry.id));
  };

  return {
    entries,
    selection,
    allSelected,
    toggle,
    toggleAll,
    kubernetes,
    toggleKubernetes: () => {
      onChange();
      setKubernetes(!kubernetes);
    },
    kubeconfigPath,
    setKubeconfigPath,
    kubeContext,
    setKubeContext,
    aiRuntime,
    toggleAiRuntime: () => {
      onChange();
      setAiRuntime(!aiRuntime);
    },
    /** Whether anything is chosen: an account or one of the local scans. */
    anyChosen: selection.length > 0 || kubernetes || aiRuntime,
    chosenCount: selection.length + (kubernetes ? 1 : 0) + (aiRuntime ? 1 : 0),
  };
}

export type ScanTargets = ReturnType<typeof useScanTargets>;
