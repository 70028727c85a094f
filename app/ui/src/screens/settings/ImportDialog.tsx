import { useEffect, useRef, useState } from "preact/hooks";
import {
  discoverImportableCloudAccounts,
  saveAwsProfile,
  saveAwsProfileReference,
  saveCloudProfile,
} from "../../bridge/commands/accounts";
import { Modal } from "../../components/Modal";
import { revealExport, saveTextExport } from "../../shared/fileExport";
import { resolveProviderKey } from "../../shared/cloudProviders";
import { primaryButton, secondaryButton, Spinner } from "./controls";
import {
  importTemplate,
  normalizeImportCandidates,
  parseImportFile,
  providerDisplayName,
  uniqueImportName,
  type ImportCandidate,
} from "./importAccounts";
import { awsProfileNameProblem, settingsErrorText } from "./model";
import type { SectionProps } from "./section";

interface Rename {
  provider: string;
  original: string;
  imported: string;
}

function parseObjectText(text: string): Record<string, unknown> {
  try {
    const value = JSON.parse(text);
    return value && typeof value === "object" && !Array.isArray(value) ? value : {};
  } catch {
    return {};
  }
}

const textOf = (value: unknown) => (typeof value === "string" ? value.trim() : "");

export function ImportDialog({
  data,
  reload,
  showMessage,
  onClose,
}: SectionProps & { onClose: () => void }) {
  const [candidates, setCandidates] = useState<ImportCandidate[]>([]);
  const [selected, setSelected] = useState<Record<string, boolean>>({});
  const [invalidRows, setInvalidRows] = useState<string[]>([]);
  const [failures, setFailures] = useState<string[]>([]);
  const [renames, setRenames] = useState<Rename[]>([]);
  const [summary, setSummary] = useState("");
  const [discovering, setDiscovering] = useState(false);
  const [importing, setImporting] = useState(false);
  const fileInput = useRef<HTMLInputElement>(null);

  const clearResults = () => {
    setInvalidRows([]);
    setFailures([]);
    setRenames([]);
    setSummary("");
  };

  const selectAll = (list: ImportCandidate[], on: boolean) =>
    setSelected(Object.fromEntries(list.map((c) => [c.id, on])));

  const discover = async () => {
    setDiscovering(true);
    try {
      const list = normalizeImportCandidates((await discoverImportableCloudAccounts()) ?? []);
      setCandidates(list);
      clearResults();
      selectAll(list, true);
      showMessage(
        list.length
          ? `Discovered ${list.length} importable account(s).`
          : "No importable accounts found in local env/config.",
      );
    } catch (error) {
      showMessage(`Failed to discover importable accounts: ${settingsErrorText(error)}`, "error");
    } finally {
      setDiscovering(false);
    }
  };

  useEffect(() => {
    void discover();
  }, []);

  const loadFile = async (file: File) => {
    const source = `file:${file.name}`;
    try {
      const parsed = parseImportFile(file.name, file.type, await file.text());
      if (parsed.rows === 0) {
        showMessage(`No rows found in ${file.name}.`, "error");
        setCandidates([]);
        setSelected({});
        clearResults();
        setInvalidRows([`No usable rows found in ${source}`]);
        return;
      }
      setCandidates(parsed.candidates);
      setInvalidRows(parsed.issues);
      setFailures([]);
      setRenames([]);
      const v = parsed.candidates.length;
      const i = parsed.issues.length;
      setSummary(`Loaded ${v} valid account(s) from ${file.name}. Invalid rows: ${i}.`);
      if (v === 0) {
        setSelected({});
        showMessage(`No valid accounts found in ${file.name}.`, "error");
        return;
      }
      selectAll(parsed.candidates, true);
      if (i > 0) showMessage(`Loaded ${v} valid, ${i} invalid from ${file.name}.`, "error", 9000);
      else showMessage(`Loaded ${v} account(s) from ${file.name}.`, "success", 9000);
    } catch (error) {
      showMessage(`Failed to parse import file: ${settingsErrorText(error)}`, "error");
    }
  };

  const downloadTemplate = async (kind: "json" | "csv") => {
    const { fileName, text } = importTemplate(kind);
    const type = kind === "json" ? "application/json" : "text/csv";
    const label = kind.toUpperCase();
    try {
      // A failed save already fell back to a browser download and resolved with nothing.
      const path = await saveTextExport(text, fileName, type);
      if (path) {
        await revealExport(path);
        showMessage(`${label} template saved and revealed: ${fileName}`);
        return;
      }
    } catch (error) {
      console.warn("Saving the template failed:", error);
    }
    showMessage(`${label} template downloaded: ${fileName}`);
  };

  const importSelected = async () => {
    const chosen = candidates.filter((c) => selected[c.id]);
    if (chosen.length === 0) {
      showMessage("Select at least one account to import.", "error");
      return;
    }
    setImporting(true);
    const takenAws = new Set(data.awsProfiles.map((p) => p.name.toLowerCase()));
    const takenCloud = new Set(
      data.cloudAccounts.map((a) => `${a.provider}::${a.name}`.toLowerCase()),
    );
    const newFailures: string[] = [];
    const newRenames: Rename[] = [];
    let imported = 0;
    for (const candidate of chosen) {
      try {
        if (candidate.import_kind === "aws_local" || candidate.provider === "aws") {
          const creds = parseObjectText(candidate.credentials);
          const key = textOf(creds.key) || textOf(creds.aws_access_key_id);
          const secret = textOf(creds.secret) || textOf(creds.aws_secret_access_key);
          const region =
            (candidate.region ?? "").trim() ||
            textOf(creds.region) ||
            textOf(creds.aws_region) ||
            "us-east-1";
          const profile =
            textOf(creds.profile) || textOf(creds.aws_profile) || candidate.name.trim();
          const sso = textOf(creds.auth_type).toLowerCase() === "sso";
          const base = key && secret ? candidate.name : profile || candidate.name;
          if (!(key && secret) && !(sso || profile)) {
            newFailures.push(`${candidate.name} (AWS credentials missing key/secret/profile)`);
            continue;
          }
          const problem = awsProfileNameProblem(base);
          if (problem) {
            newFailures.push(`${candidate.name} (${problem})`);
            continue;
          }
          const name = uniqueImportName(base, takenAws);
          if (key && secret) await saveAwsProfile(name, key, secret, region);
          else await saveAwsProfileReference(name, region);
          if (name !== base.trim())
            newRenames.push({ provider: "aws", original: base.trim(), imported: name });
        } else {
          const provider = resolveProviderKey(candidate.provider);
          const base = candidate.name.trim() || `${provider}-imported`;
          let name = base;
          for (let n = 2; takenCloud.has(`${provider}::${name}`.toLowerCase()); n += 1) {
            name = `${base}-${n}`;
          }
          takenCloud.add(`${provider}::${name}`.toLowerCase());
          await saveCloudProfile({
            provider,
            name,
            credentials: candidate.credentials,
            proxyProfileId: "__direct__",
          });
          if (name !== base) newRenames.push({ provider, original: base, imported: name });
        }
        imported += 1;
      } catch (error) {
        newFailures.push(`${candidate.name} (${settingsErrorText(error)})`);
      }
    }
    await reload();
    setFailures(newFailures);
    setRenames(newRenames);
    const failed = invalidRows.length + newFailures.length;
    setSummary(
      `Imported ${imported} account(s). Failed ${failed} item(s). Renamed ${newRenames.length} account(s).`,
    );
    if (failed === 0) {
      showMessage(`Imported ${imported} account(s).`);
    } else {
      const items = [...invalidRows, ...newFailures];
      const more = items.length > 3 ? ` | +${items.length - 3} more` : "";
      showMessage(
        `Imported ${imported}, failed ${failed}: ${items.slice(0, 3).join(" | ")}${more}`,
        "error",
        14000,
      );
    }
    setImporting(false);
  };

  const busy = discovering || importing;
  const list = (title: string, lines: string[], testId: string) =>
    lines.length > 0 && (
      <div data-testid={testId}>
        <div class="font-semibold">
          {title} ({lines.length})
        </div>
        <ul class="list-disc pl-5">
          {lines.map((line, i) => (
            <li key={i} class="break-words whitespace-pre-wrap">
              {line}
            </li>
          ))}
        </ul>
      </div>
    );

  return (
    <Modal
      isOpen
      onClose={onClose}
      title={
        <span>
          Import Cloud Accounts
          <span class="block text-xs font-normal text-slate-500">
            Discover from local environment/CLI (including AWS SSO), or load from a JSON/CSV file.
          </span>
        </span>
      }
      footer={
        <>
          <button type="button" class={secondaryButton} disabled={importing} onClick={onClose}>
            Cancel
          </button>
          <button
            type="button"
            class={primaryButton}
            disabled={importing || candidates.length === 0}
            onClick={importSelected}
          >
            {importing && <Spinner />}
            {importing ? "Importing..." : "Import Selected"}
          </button>
        </>
      }
    >
      <div class="space-y-3 text-sm" data-testid="import-dialog">
        <div class="flex flex-wrap gap-2">
          <button type="button" class={secondaryButton} disabled={busy} onClick={discover}>
            {discovering && <Spinner />}
            Discover Local Accounts
          </button>
          <button
            type="button"
            class={secondaryButton}
            disabled={busy}
            onClick={() => fileInput.current?.click()}
          >
            Import JSON / CSV
          </button>
          <button
            type="button"
            class={secondaryButton}
            disabled={busy}
            onClick={() => downloadTemplate("json")}
          >
            JSON Template
          </button>
          <button
            type="button"
            class={secondaryButton}
            disabled={busy}
            onClick={() => downloadTemplate("csv")}
          >
            CSV Template
          </button>
          <button
            type="button"
            class={secondaryButton}
            disabled={candidates.length === 0 || importing}
            onClick={() => selectAll(candidates, true)}
          >
            Select All
          </button>
          <button
            type="button"
            class={secondaryButton}
            disabled={candidates.length === 0 || importing}
            onClick={() => selectAll(candidates, false)}
          >
            Clear Selection
          </button>
          <input
            ref={fileInput}
            type="file"
            data-testid="import-file"
            accept=".json,.csv,application/json,text/csv"
            class="hidden"
            onChange={(event) => {
              const input = event.currentTarget as HTMLInputElement;
              const file = input.files?.[0];
              input.value = "";
              if (file) void loadFile(file);
            }}
          />
        </div>
        <div class="rounded-lg bg-slate-100 p-2 text-xs dark:bg-slate-800">
          <b>Duplicate Name Handling</b>: If an imported account name already exists, the app keeps
          the existing account and renames the incoming one with suffixes like -2, -3. After import,
          a full rename mapping list is shown below.
        </div>
        <table class="w-full text-left text-xs" data-testid="import-candidates">
          <thead>
            <tr>
              <th class="w-6"></th>
              <th>Account Name</th>
              <th>Provider</th>
              <th>Source</th>
              <th>Mode</th>
            </tr>
          </thead>
          <tbody>
            {candidates.length === 0 ? (
              <tr>
                <td colSpan={5} class="py-2 text-slate-500">
                  {discovering
                    ? "Discovering importable accounts..."
                    : "No importable accounts loaded yet."}
                </td>
              </tr>
            ) : (
              candidates.map((c) => (
                <tr key={c.id} data-candidate={c.name}>
                  <td>
                    <input
                      type="checkbox"
                      aria-label={`Select ${c.name}`}
                      checked={!!selected[c.id]}
                      onChange={() => setSelected((s) => ({ ...s, [c.id]: !s[c.id] }))}
                    />
                  </td>
                  <td class="break-all">{c.name}</td>
                  <td>{providerDisplayName(c.provider)}</td>
                  <td class="break-all">{c.source}</td>
                  <td>{c.import_kind === "aws_local" ? "AWS Local" : "Cloud"}</td>
                </tr>
              ))
            )}
          </tbody>
        </table>
        {(summary || renames.length > 0 || invalidRows.length > 0 || failures.length > 0) && (
          <div
            class="space-y-2 rounded-lg border border-slate-200 p-2 text-xs dark:border-slate-700"
            data-testid="import-result"
          >
            {summary && <p data-testid="import-summary">{summary}</p>}
            {list(
              "Renamed Accounts",
              renames.map(
                (r) => `[${providerDisplayName(r.provider)}] ${r.original} -> ${r.imported}`,
              ),
              "import-renames",
            )}
            {list("Invalid Source Rows", invalidRows, "import-invalid")}
            {list("Import Failures", failures, "import-failures")}
          </div>
        )}
        <p class="text-xs text-slate-500">
          AWS imports are saved to local AWS profiles so scan/test behavior stays consistent.
        </p>
      </div>
    </Modal>
  );
}
