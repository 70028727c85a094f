import { readdirSync, readFileSync } from "node:fs";
import { join, resolve } from "node:path";
import ts from "typescript";
import { describe, expect, it } from "vitest";
import { backEndContract } from "../../testing/backEndContracts";

/** One row of the back end's command table: the keys it reads, the members it answers with. */
interface TableCommand {
  name: string;
  arguments: string[];
  answer_members: string[];
}

// The back end's command table, when ctest has written it before this suite.
const commands = backEndContract<TableCommand[]>("ipc-commands.json");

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

/** The command modules of this folder. */
function bridgeModules(): string[] {
  const folder = resolve(__dirname);
  return readdirSync(folder)
    .filter((file) => file.endsWith(".ts") && !file.endsWith(".test.ts"))
    .map((file) => join(folder, file));
}

/** Every command name these modules pass to `invoke`, with the file that names it. */
function bridgeCommands(): Map<string, string> {
  const names = new Map<string, string>();
  for (const path of bridgeModules()) {
    const file = path.slice(path.lastIndexOf("/") + 1);
    const source = readFileSync(path, "utf8");
    const calls = source.match(/\binvoke\s*(<|\()/g) ?? [];
    const named = [...source.matchAll(/\binvoke\s*(?:<[^"]*?>)?\(\s*"([^"]+)"/g)];
    // A call whose command is not a literal would escape the comparison.
    expect(named.length, `${file}: every invoke names its command in quotes`).toBe(calls.length);
    for (const [, name] of named) names.set(name, file);
  }
  return names;
}

/** What one `invoke` sends and what it reads of the answer. */
interface CallShape {
  /** The argument names of the object it passes (a spread record gives its members). */
  sent: string[];
  /** The members its answer type requires of a record, or of each element of a list; null when
   * the answer is no record (a text, a number, unknown, a type parameter). */
  required: string[] | null;
}

/** The shape of each `invoke` of these modules, by command name, as the type checker reads it. */
function callShapes(): Map<string, CallShape> {
  const program = ts.createProgram(bridgeModules(), {
    target: ts.ScriptTarget.ES2022,
    module: ts.ModuleKind.ESNext,
    moduleResolution: ts.ModuleResolutionKind.Bundler,
    lib: ["lib.es2022.d.ts", "lib.dom.d.ts"],
    strict: true,
    noEmit: true,
    types: [],
  });
  const checker = program.getTypeChecker();
  const recordOf = (type: ts.Type): ts.Type | null => {
    if (type.isUnion()) {
      const present = type.types.filter(
        (t) => !(t.flags & (ts.TypeFlags.Null | ts.TypeFlags.Undefined | ts.TypeFlags.Void)),
      );
      return present.length === 1 ? recordOf(present[0]) : null;
    }
    if (checker.isArrayType(type))
      return recordOf(checker.getTypeArguments(type as ts.TypeReference)[0]);
    const object = type.flags & ts.TypeFlags.Object && !(type.flags & ts.TypeFlags.TypeParameter);
    return object && checker.getPropertiesOfType(type).length > 0 ? type : null;
  };
  const shapes = new Map<string, CallShape>();
  const visit = (node: ts.Node): void => {
    if (
      ts.isCallExpression(node) &&
      ts.isIdentifier(node.expression) &&
      node.expression.text === "invoke" &&
      node.arguments.length > 0 &&
      ts.isStringLiteral(node.arguments[0])
    ) {
      const payload = node.arguments[1];
      const sent = payload
        ? checker.getPropertiesOfType(checker.getTypeAtLocation(payload)).map((p) => p.name)
        : [];
      const answer = node.typeArguments?.[0];
      const record = answer ? recordOf(checker.getTypeFromTypeNode(answer)) : null;
      const required = record
        ? checker
            .getPropertiesOfType(record)
            .filter((p) => !(p.flags & ts.SymbolFlags.Optional))
            .map((p) => p.name)
        : null;
      shapes.set(node.arguments[0].text, { sent: sent.sort(), required });
    }
    ts.forEachChild(node, visit);
  };
  for (const path of bridgeModules()) visit(program.getSourceFile(path)!);
  return shapes;
}

describe.skipIf(!commands)("the bridge against the back end's command table", () => {
  const table: string[] = (commands ?? []).map((command) => command.name);
  // The type checker reads the modules once for the two comparisons that need it.
  let shapesRead: Map<string, CallShape> | undefined;
  const shapesOfCalls = () => (shapesRead ??= callShapes());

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

  it("sends each command exactly the argument names the table reads", () => {
    const shapes = shapesOfCalls();
    const differing = (commands ?? [])
      .filter((command) => shapes.has(command.name))
      .map((command) => ({
        command: command.name,
        sent: shapes.get(command.name)!.sent,
        read: [...command.arguments].sort(),
      }))
      .filter((row) => JSON.stringify(row.sent) !== JSON.stringify(row.read));
    expect(differing).toEqual([]);
    expect([...shapes.keys()].sort()).toEqual([...bridgeCommands().keys()].sort());
  });

  it("reads of a record answer only members the table says it writes", () => {
    const shapes = shapesOfCalls();
    const unwritten = (commands ?? [])
      .filter((command) => command.answer_members.length > 0)
      .flatMap((command) =>
        (shapes.get(command.name)?.required ?? [])
          .filter((member) => !command.answer_members.includes(member))
          .map((member) => `${command.name}: ${member}`),
      );
    expect(unwritten).toEqual([]);
  });
});
