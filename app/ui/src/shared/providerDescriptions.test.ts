import { describe, expect, it } from "vitest";
import { providerForms, type ProviderForm } from "../screens/settings/providerForms";
import { backEndContract } from "../testing/backEndContracts";
import { cloudProviderOptions } from "./cloudProviders";

interface Field {
  name: string;
  default: string;
}
interface Description {
  key: string;
  label: string;
  credential_form: { reading: string; fallback: string; fields: Field[] } | null;
  monitor_form: { reading: string; members: Field[] } | null;
}

/** The JSON members the form writes, with the form field each comes from; none for a bare text. */
function writtenMembers(form: ProviderForm): Map<string, string> {
  const text = form.text;
  if (text.kind === "members") return new Map(text.members);
  if (text.kind === "whole_form")
    return new Map(form.fields.filter((f) => f.key !== "name").map((f) => [f.key, f.key]));
  return new Map();
}

// The back end's provider descriptions, when ctest has written them before this suite.
const descriptions = backEndContract<Description[]>("provider-descriptions.json");

describe.skipIf(!descriptions)("the provider lists against the back end's descriptions", () => {
  const all: Description[] = descriptions ?? [];
  // The program's own findings ("system") belong to no account a user adds.
  const described = all.filter((d) => d.key !== "system");

  it("list every provider under its label", () => {
    const listed = Object.fromEntries(cloudProviderOptions.map((row) => [row.value, row.label]));
    expect(listed).toEqual(Object.fromEntries(described.map((d) => [d.key, d.label])));
    expect(Object.keys(providerForms).sort()).toEqual(described.map((d) => d.key).sort());
  });

  it("write the members each credential form reads, with its defaults and fallback", () => {
    for (const d of described) {
      if (!d.credential_form) continue; // AWS: rules of its own
      const back = d.credential_form;
      const form = providerForms[d.key];
      const written = writtenMembers(form);
      if (form.text.kind === "field") {
        // One text: the whole key file, or the token the form takes when the text is not JSON.
        if (back.reading !== "typed_record") {
          expect(back.reading === "bare_token" || back.fallback !== "none", d.key).toBe(true);
          expect(form.text.field, d.key).toBe(back.fields[0].name);
        }
        continue;
      }
      expect([...written.keys()].sort(), d.key).toEqual(back.fields.map((f) => f.name).sort());
      const fallback = { none: "none", trimmed_text: "token", whole_text: "token" }[back.fallback];
      expect(form.fallback, d.key).toBe(fallback ?? back.fallback);
      for (const field of back.fields) {
        if (!field.default) continue;
        const shown = form.fields.find((f) => f.key === written.get(field.name));
        expect(shown?.defaultValue, `${d.key}.${field.name}`).toBe(field.default);
      }
      // What the monitor reads of the same text is among what the form writes.
      for (const member of d.monitor_form?.members ?? [])
        expect(written.has(member.name), `${d.key}: monitor reads ${member.name}`).toBe(true);
    }
  });
});
