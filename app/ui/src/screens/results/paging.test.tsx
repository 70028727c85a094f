// @vitest-environment jsdom
import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { findingKey } from "./findings";
import { sliceFigures } from "./sliceFigures";
import { PAGE_SIZE, usePage } from "./usePage";
import { useSelection } from "./useSelection";
import type { EnrichedFinding } from "../../bridge/commands/scan";

let root: HTMLElement;
beforeEach(() => {
  root = document.createElement("div");
  document.body.appendChild(root);
});
afterEach(() => {
  render(null, root);
  root.remove();
});

// Renders a hook in a component and hands out what its latest render returned.
function mount<P, R>(hook: (props: P) => R, props: P) {
  const latest: { value?: R } = {};
  const Probe = (p: P) => {
    latest.value = hook(p);
    return null;
  };
  act(() => render(<Probe {...(props as any)} />, root));
  return {
    get: () => latest.value as R,
    update: (next: P) => act(() => render(<Probe {...(next as any)} />, root)),
  };
}

const finding = (i: number): EnrichedFinding => ({
  id: `vol-${i}`,
  provider: "AWS",
  resource_type: "EBS Volume",
  estimated_monthly_cost: 1,
});
const list = (count: number) => Array.from({ length: count }, (_, i) => finding(i));

describe("usePage", () => {
  it("pages through the rows, stays within them and starts over on new filters", () => {
    const rows = list(2 * PAGE_SIZE + 50);
    const filters = {};
    const page = mount(({ rows, key }) => usePage(rows, key), { rows, key: filters });
    expect([page.get().index, page.get().pages, page.get().rows.length]).toEqual([0, 3, PAGE_SIZE]);

    act(() => page.get().show(9));
    expect([page.get().index, page.get().first, page.get().rows.length]).toEqual([2, 200, 50]);
    expect(page.get().rows[0].id).toBe("vol-200");

    // Rows ignored on the last page: the page is the new last one, not an empty one.
    page.update({ rows: rows.slice(0, 150), key: filters });
    expect([page.get().index, page.get().rows.length]).toEqual([1, 50]);

    page.update({ rows, key: {} });
    expect(page.get().index).toBe(0);
    act(() => page.get().show(-1));
    expect(page.get().index).toBe(0);
  });
});

describe("useSelection", () => {
  // The list's rows are all shown; select-all gets the filtered set's rows as the back end does.
  const selectionOf = ({
    findings,
    visible,
  }: {
    findings: EnrichedFinding[];
    visible: EnrichedFinding[];
  }) => useSelection(findings, findings, visible.length, async () => visible);

  it("selects the whole filtered set, not one page, and a new list starts unselected", async () => {
    const findings = list(3 * PAGE_SIZE);
    const visible = findings.filter((_, i) => i % 2 === 0);
    const selection = mount(selectionOf, { findings, visible });
    await act(() => selection.get().toggleAll());
    expect(selection.get().selection).toHaveLength(visible.length);
    expect(selection.get().allVisibleSelected).toBe(true);
    expect(selection.get().selected.map((f) => f.id)).toEqual(visible.map((f) => f.id));

    act(() => selection.get().toggle(findingKey(findings[0])));
    expect(selection.get().selection).toHaveLength(visible.length - 1);
    act(() => selection.get().toggle("no-such-id"));
    expect(selection.get().selection).toHaveLength(visible.length - 1);

    const reloaded = [...findings];
    selection.update({ findings: reloaded, visible: reloaded });
    expect(selection.get().selection).toEqual([]);
    expect(selection.get().selected).toEqual([]);
  });

  it("ticks one of two accounts' findings of the same id", () => {
    const disk = (account: string): EnrichedFinding => ({
      id: "disk-1",
      provider: "GCP",
      resource_type: "Persistent Disk",
      estimated_monthly_cost: 4,
      account_id: account,
      account_name: `Google Cloud (${account})`,
    });
    const findings = [disk("proj-a"), disk("proj-b")];
    const selection = mount(selectionOf, { findings, visible: findings });
    act(() => selection.get().toggle(findingKey(findings[1])));
    expect(selection.get().selected).toEqual([findings[1]]);
  });

  it("shows select-all's keys and figures first, then its rows, and acts on nothing before", async () => {
    const findings = list(3 * PAGE_SIZE);
    const visible = findings.filter((_, i) => i % 3 === 0);
    const figures = sliceFigures(visible);
    let deliverRows: (rows: EnrichedFinding[]) => void = () => undefined;
    const selection = mount(
      ({ findings }: { findings: EnrichedFinding[] }) =>
        useSelection(
          findings,
          findings,
          visible.length,
          () => new Promise<EnrichedFinding[]>((done) => (deliverRows = done)),
          async () => ({ keys: visible.map(findingKey), figures }),
        ),
      { findings },
    );
    await act(async () => {
      void selection.get().toggleAll();
      await new Promise((settled) => setTimeout(settled, 0));
    });
    expect(selection.get().selection).toEqual(visible.map(findingKey));
    expect(selection.get().allVisibleSelected).toBe(true);
    expect(selection.get().figures).toBe(figures);
    expect(selection.get().pending).toBe(true);
    expect(selection.get().selected).toEqual([]);
    act(() => selection.get().toggle(findingKey(findings[0])));
    expect(selection.get().selection).toHaveLength(visible.length);

    await act(async () => {
      deliverRows(visible);
      await new Promise((settled) => setTimeout(settled, 0));
    });
    expect(selection.get().pending).toBe(false);
    expect(selection.get().selected).toEqual(visible);
    act(() => selection.get().toggle(findingKey(findings[0])));
    expect(selection.get().selection).toHaveLength(visible.length - 1);
    expect(selection.get().figures).toBeUndefined();
  });

  it("counts select-all from the figures the page held, before its keys come", async () => {
    const findings = list(3 * PAGE_SIZE);
    const visible = findings.filter((_, i) => i % 3 === 0);
    const shown = visible.slice(0, PAGE_SIZE);
    const known = sliceFigures(visible);
    let deliverKeys: (set: { keys: string[]; figures: typeof known }) => void = () => undefined;
    let deliverRows: (rows: EnrichedFinding[]) => void = () => undefined;
    const asked: unknown[] = [];
    const selection = mount(
      ({ findings, shown }: { findings: EnrichedFinding[]; shown: EnrichedFinding[] }) =>
        useSelection(
          findings,
          shown,
          visible.length,
          () => new Promise<EnrichedFinding[]>((done) => (deliverRows = done)),
          (figures) => {
            asked.push(figures);
            return new Promise((done) => (deliverKeys = done));
          },
          known,
        ),
      { findings, shown },
    );
    await act(async () => {
      void selection.get().toggleAll();
      await new Promise((settled) => setTimeout(settled, 0));
    });
    // From the click: the count and figures of the filtered set, its rows shown ticked, nothing
    // to act on yet.
    expect(asked).toEqual([known]);
    expect(selection.get().count).toBe(visible.length);
    expect(selection.get().figures).toBe(known);
    expect(selection.get().allVisibleSelected).toBe(true);
    expect(selection.get().pending).toBe(true);
    expect([...selection.get().selectedSet]).toEqual(shown.map(findingKey));
    expect(selection.get().selection).toEqual([]);
    expect(selection.get().selected).toEqual([]);
    act(() => selection.get().toggle(findingKey(shown[0])));
    expect(selection.get().count).toBe(visible.length);
    // A search cleared meanwhile shows rows outside the set: they are not ticked.
    selection.update({ findings, shown: findings.slice(0, PAGE_SIZE) });
    expect(selection.get().selectedSet.has(findingKey(findings[1]))).toBe(false);
    expect(selection.get().selectedSet.has(findingKey(findings[3]))).toBe(true);

    await act(async () => {
      deliverKeys({ keys: visible.map(findingKey), figures: known });
      await new Promise((settled) => setTimeout(settled, 0));
    });
    expect(selection.get().selection).toEqual(visible.map(findingKey));
    expect(selection.get().count).toBe(visible.length);
    expect(selection.get().pending).toBe(true);
    await act(async () => {
      deliverRows(visible);
      await new Promise((settled) => setTimeout(settled, 0));
    });
    expect(selection.get().pending).toBe(false);
    expect(selection.get().selected).toEqual(visible);
  });

  it("drops select-all's rows that come after the selection was cleared", async () => {
    const findings = list(PAGE_SIZE);
    let deliverRows: (rows: EnrichedFinding[]) => void = () => undefined;
    const selection = mount(
      ({ findings }: { findings: EnrichedFinding[] }) =>
        useSelection(
          findings,
          findings,
          findings.length,
          () => new Promise<EnrichedFinding[]>((done) => (deliverRows = done)),
          async () => ({ keys: findings.map(findingKey), figures: undefined }),
        ),
      { findings },
    );
    await act(async () => {
      void selection.get().toggleAll();
      await new Promise((settled) => setTimeout(settled, 0));
    });
    act(() => selection.get().clear());
    await act(async () => {
      deliverRows(findings);
      await new Promise((settled) => setTimeout(settled, 0));
    });
    expect(selection.get().selection).toEqual([]);
    expect(selection.get().selected).toEqual([]);
  });
});

describe("an action on select-all's selection before its rows come", () => {
  // Select-all whose keys come at once and whose rows come when the test gives them.
  function selectAllWaitingForRows() {
    const findings = list(3 * PAGE_SIZE);
    const visible = findings.filter((_, i) => i % 3 === 0);
    const rowRequests: Array<(rows: EnrichedFinding[]) => void> = [];
    const selection = mount(
      ({ findings }: { findings: EnrichedFinding[] }) =>
        useSelection(
          findings,
          findings,
          visible.length,
          () => new Promise<EnrichedFinding[]>((done) => rowRequests.push(done)),
          async () => ({ keys: visible.map(findingKey), figures: sliceFigures(visible) }),
        ),
      { findings },
    );
    const settle = () => new Promise((settled) => setTimeout(settled, 0));
    return { findings, visible, rowRequests, selection, settle };
  }

  it("waits, busy, for select-all's own rows request and acts on the whole set once", async () => {
    const { visible, rowRequests, selection, settle } = selectAllWaitingForRows();
    await act(async () => {
      void selection.get().toggleAll();
      await settle();
    });
    expect(selection.get().keysComing).toBe(false);
    const acted: Array<readonly EnrichedFinding[]> = [];
    let done: Promise<unknown> = Promise.resolve();
    await act(async () => {
      done = selection.get().withRows("plan", (rows) => acted.push(rows));
      await settle();
    });
    expect(selection.get().waiting).toBe("plan");
    expect(acted).toEqual([]);
    // Another action meanwhile does not start a second wait.
    await act(async () => {
      await selection.get().withRows("assign", (rows) => acted.push(rows));
    });

    await act(async () => {
      rowRequests[0](visible);
      await done;
    });
    expect(acted).toEqual([visible]);
    expect(rowRequests).toHaveLength(1);
    expect(selection.get().waiting).toBeUndefined();
    // Once the rows are here an action takes them at once.
    await act(async () => {
      await selection.get().withRows("assign", (rows) => acted.push(rows));
    });
    expect(acted).toEqual([visible, visible]);
  });

  it.each([
    ["cleared", (s: ReturnType<typeof selectAllWaitingForRows>) => s.selection.get().clear()],
    [
      "emptied by the select-all box",
      (s: ReturnType<typeof selectAllWaitingForRows>) => void s.selection.get().toggleAll(),
    ],
    [
      "replaced by a reloaded list",
      (s: ReturnType<typeof selectAllWaitingForRows>) =>
        s.selection.update({ findings: [...s.findings] }),
    ],
  ])("acts on nothing when the selection was %s meanwhile", async (_, change) => {
    const setup = selectAllWaitingForRows();
    const { visible, rowRequests, selection, settle } = setup;
    await act(async () => {
      void selection.get().toggleAll();
      await settle();
    });
    const acted: Array<readonly EnrichedFinding[]> = [];
    let done: Promise<unknown> = Promise.resolve();
    await act(async () => {
      done = selection.get().withRows("ignore", (rows) => acted.push(rows));
      await settle();
    });
    act(() => change(setup));
    await act(async () => {
      rowRequests[0](visible);
      await done;
    });
    expect(acted).toEqual([]);
    expect(selection.get().selected).toEqual([]);
    expect(selection.get().waiting).toBeUndefined();
  });
});

describe("the rows shown ticked by a whole selection", () => {
  const findings = list(3 * PAGE_SIZE);
  const visible = findings.filter((_, i) => i % 3 === 0);
  it.each([
    ["its second page", visible.slice(PAGE_SIZE / 2, PAGE_SIZE), PAGE_SIZE / 2, true],
    ["its page, its start not given", visible.slice(10, 30), undefined, true],
    ["the unfiltered list after the search was cleared", findings.slice(0, PAGE_SIZE), 0, false],
    ["rows of the set out of their place", visible.slice(1, 20), 0, true],
  ])("ticks those in its keys: %s", async (_, shown, shownFirst, allInSet) => {
    const selection = mount(
      ({ shown }: { shown: EnrichedFinding[] }) =>
        useSelection(
          findings,
          shown,
          visible.length,
          () => new Promise<EnrichedFinding[]>(() => undefined),
          async () => ({ keys: visible.map(findingKey), figures: sliceFigures(visible) }),
          undefined,
          shownFirst,
        ),
      { shown },
    );
    await act(async () => {
      void selection.get().toggleAll();
      await new Promise((settled) => setTimeout(settled, 0));
    });
    const inSet = new Set(visible.map(findingKey));
    const ticked = shown.map(findingKey).filter((key) => inSet.has(key));
    expect(ticked.length === shown.length).toBe(allInSet);
    expect([...selection.get().selectedSet].sort()).toEqual(ticked.sort());
  });
});
