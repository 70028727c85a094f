import { existsSync, readdirSync, readFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { describe, expect, it } from "vitest";

// The back end's command table as ctest writes it before this suite (tests/ui/CMakeLists.txt);
// a bare `npm test` has no such file, and the comparison is skipped.
const contracts = process.env.VEYDRIN_UI_CONTRACTS_DIR;
const tableFile = contracts ? join(contracts, "ipc-commands.json") : "";
const haveTable = tableFile !== "" && existsSync(tableFile);

// Commands of the table that the page never calls: the dispatcher serves them, but no screen
// offers their action (updates, policies, the analyst's drill-down and questions, owner and org
// unit editing, clearing the audit log, opening outside addresses).
const notThePage = new Set<string>([
  "clear_audit_logs",
  "download_and_install_update",
  "cancel_update_download",
  "get_runtime_role_admin_guard",
  "open_external_url",
  "list_policies",
  "save_policy_cmd",
  "delete_policy_cmd",
  "get_ai_analyst_drilldown",
  "ask_ai_analyst_local",
  "upsert_finding_owner_record",
  "upsert_org_unit_record",
  "deactivate_finding_owner_record",
]);

/** Every command name these modules pass to `invoke`, with the file that names it. */
function bridgeCommands(): Map<string, string> {
  const folder = resolve(__dirname);
  const names = new Map<string, string>();
  for (const file of readdirSync(folder)) {
    if (!file.endsWith(".ts") || file.endsWith(".test.ts")) continue;
    const source = readFileSync(join(folder, file), "utf8");
    const calls = source.match(/\binvoke\s*(<|\()/g) ?? [];
    const named = [...source.matchAll(/\binvoke\s*(?:<[^"]*?>)?\(\s*"([^"]+)"/g)];
    // A call whose command is not a literal would escape the comparison.
    expect(named.length, `${file}: every invoke names its command in quotes`).toBe(calls.length);
    for (const [, name] of named) names.set(name, file);
  }
  return names;
}

describe.skipIf(!haveTable)("the bridge against the back end's command table", () => {
  const table: string[] = haveTable ? JSON.parse(readFileSync(tableFile, "utf8")) : [];

  it("calls only commands the table holds", () => {
    const unknown = [...bridgeCommands()].filter(([name]) => !table.includes(name));
    expect(unknown.map(([name, file]) => `${file}: ${name}`)).toEqual([]);
  });

  it("covers every command of the table but those the page has no use for", () => {
    const called = bridgeCommands();
    const missing = table.filter((name) => !called.has(name) && !notThePage.has(name));
    expect(missing).toEqual([]);
    expect([...notThePage].filter((name) => !table.includes(name))).toEqual([]);
  });
});
