// @vitest-environment jsdom
import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CustomSelect, typeAheadIndex } from "./CustomSelect";
import { Modal } from "./Modal";

let root: HTMLElement;
beforeEach(() => {
  root = document.createElement("div");
  document.body.appendChild(root);
});
afterEach(() => {
  render(null, root);
  root.remove();
});

const options = [
  { value: "aws", label: "AWS" },
  { value: "gcp", label: "Google Cloud (GCP)" },
];

const click = (element: Element | null) =>
  act(() => {
    element!.dispatchEvent(new MouseEvent("click", { bubbles: true }));
  });
const optionTexts = () => [...root.querySelectorAll("[role=option]")].map((o) => o.textContent);

describe("CustomSelect", () => {
  it("shows the selected label, else the placeholder", () => {
    act(() => render(<CustomSelect value="gcp" onChange={() => {}} options={options} />, root));
    expect(root.querySelector("button")!.textContent).toBe("Google Cloud (GCP)");
    act(() => render(<CustomSelect value="x" onChange={() => {}} options={options} />, root));
    expect(root.querySelector("button")!.textContent).toBe("Select");
  });

  it("searches, selects, and clears the search when it closes", () => {
    const onChange = vi.fn();
    act(() =>
      render(<CustomSelect value="aws" onChange={onChange} options={options} searchable />, root),
    );
    click(root.querySelector("button"));
    const search = root.querySelector("input")!;
    expect(search.placeholder).toBe("Search...");
    expect(document.activeElement).toBe(search);
    expect(root.querySelector("[aria-selected=true]")!.textContent).toBe("AWS");

    act(() => {
      search.value = "zzz";
      search.dispatchEvent(new Event("input", { bubbles: true }));
    });
    expect(root.textContent).toContain("No results found");
    act(() => {
      search.value = " google ";
      search.dispatchEvent(new Event("input", { bubbles: true }));
    });
    expect(optionTexts()).toEqual(["Google Cloud (GCP)"]);

    click(root.querySelector("[role=option]"));
    expect(onChange).toHaveBeenCalledWith("gcp");
    expect(root.querySelector("[role=listbox]")).toBeNull();
    click(root.querySelector("button"));
    expect(root.querySelector("input")!.value).toBe("");
    expect(optionTexts()).toHaveLength(2);
  });

  it("closes on a press outside, and does not open while disabled", () => {
    act(() => render(<CustomSelect value="" onChange={() => {}} options={options} />, root));
    click(root.querySelector("button"));
    expect(optionTexts()).toHaveLength(2);
    act(() => {
      document.body.dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
    });
    expect(root.querySelector("[role=listbox]")).toBeNull();

    act(() =>
      render(<CustomSelect value="" onChange={() => {}} options={options} disabled />, root),
    );
    click(root.querySelector("button"));
    expect(root.querySelector("[role=listbox]")).toBeNull();
  });
});

describe("CustomSelect from the keyboard", () => {
  const providers = [
    { value: "aws", label: "AWS" },
    { value: "azure", label: "Azure" },
    { value: "gcp", label: "Google Cloud (GCP)" },
    { value: "linode", label: "Linode" },
  ];
  const key = (element: Element, name: string) =>
    act(() => {
      element.dispatchEvent(new KeyboardEvent("keydown", { key: name, bubbles: true }));
    });
  const activeOption = () => {
    const owner = root.querySelector("[aria-activedescendant]");
    const id = owner?.getAttribute("aria-activedescendant");
    return id ? document.getElementById(id)?.textContent : null;
  };

  it("opens on the chosen option, moves with the arrows, Home and End, and chooses with Enter", () => {
    const onChange = vi.fn();
    act(() =>
      render(
        <CustomSelect value="azure" onChange={onChange} options={providers} label="Provider" />,
        root,
      ),
    );
    const button = root.querySelector("button")!;
    expect(button.getAttribute("aria-label")).toBe("Provider: Azure");
    key(button, "ArrowDown");
    const list = root.querySelector("[role=listbox]")!;
    expect(document.activeElement).toBe(list);
    expect(list.getAttribute("aria-label")).toBe("Provider");
    expect(activeOption()).toBe("Azure");
    key(list, "ArrowDown");
    expect(activeOption()).toBe("Google Cloud (GCP)");
    key(list, "End");
    key(list, "ArrowDown");
    expect(activeOption()).toBe("Linode");
    key(list, "Home");
    key(list, "ArrowUp");
    expect(activeOption()).toBe("AWS");
    key(list, "Enter");
    expect(onChange).toHaveBeenCalledWith("aws");
    expect(root.querySelector("[role=listbox]")).toBeNull();
    expect(document.activeElement).toBe(button);
  });

  it("jumps to the option typed letters lead to, and closes on Escape without a choice", () => {
    const onChange = vi.fn();
    act(() => render(<CustomSelect value="aws" onChange={onChange} options={providers} />, root));
    // Letters typed apart start a new search; letters typed together extend it.
    let now = 10_000;
    const clock = vi.spyOn(Date, "now").mockImplementation(() => now);
    const button = root.querySelector("button")!;
    key(button, "l");
    expect(activeOption()).toBe("Linode");
    const list = root.querySelector("[role=listbox]")!;
    now += 1000;
    key(list, "a");
    expect(activeOption()).toBe("AWS");
    key(list, "z");
    expect(activeOption()).toBe("Azure");
    clock.mockRestore();
    key(list, "Escape");
    expect(root.querySelector("[role=listbox]")).toBeNull();
    expect(onChange).not.toHaveBeenCalled();
    expect(document.activeElement).toBe(button);
  });

  it("sends typed letters to the search field of a searchable list", () => {
    const onChange = vi.fn();
    act(() =>
      render(<CustomSelect value="aws" onChange={onChange} options={providers} searchable />, root),
    );
    key(root.querySelector("button")!, "g");
    const search = root.querySelector("input")!;
    expect(document.activeElement).toBe(search);
    expect(search.value).toBe("g");
    expect(activeOption()).toBe("Google Cloud (GCP)");
    key(search, "Enter");
    expect(onChange).toHaveBeenCalledWith("gcp");
  });
});

describe("typeAheadIndex", () => {
  const names = ["AWS", "Azure", "Alibaba", "Linode"].map((label) => ({ value: label, label }));
  it.each([
    ["a", -1, 0],
    ["a", 0, 1],
    ["a", 2, 0],
    ["al", 0, 2],
    ["li", 3, 3],
    ["aa", 0, 1],
    ["z", 0, -1],
  ])("%s after option %i gives %i", (typed, from, index) => {
    expect(typeAheadIndex(names, typed, from)).toBe(index);
  });
});

describe("Modal", () => {
  it("renders nothing while closed and closes only through its close button", () => {
    const onClose = vi.fn();
    act(() => render(<Modal isOpen={false} onClose={onClose} title="T" />, root));
    expect(root.innerHTML).toBe("");

    act(() =>
      render(
        <Modal isOpen onClose={onClose} title="Delete?" footer={<button>OK</button>}>
          body
        </Modal>,
        root,
      ),
    );
    expect(root.querySelector("[role=dialog]")!.textContent).toContain("Delete?");
    click(root.firstElementChild); // the backdrop
    act(() => {
      document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
    });
    expect(onClose).not.toHaveBeenCalled();
    click(root.querySelector("[aria-label=Close]"));
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("is named by its title, takes the focus and gives it back when it closes", () => {
    const opener = document.createElement("button");
    document.body.appendChild(opener);
    opener.focus();
    const show = (isOpen: boolean) =>
      act(() =>
        render(
          <Modal isOpen={isOpen} onClose={() => {}} title="Delete Proxy Profile">
            body
          </Modal>,
          root,
        ),
      );
    show(true);
    const dialog = root.querySelector("[role=dialog]")!;
    const title = document.getElementById(dialog.getAttribute("aria-labelledby")!);
    expect(title?.textContent).toBe("Delete Proxy Profile");
    expect(dialog.contains(document.activeElement)).toBe(true);
    show(false);
    expect(document.activeElement).toBe(opener);
    opener.remove();
  });

  it("shows a footer bar only when a footer is given", () => {
    act(() => render(<Modal isOpen onClose={() => {}} title="T" />, root));
    expect(root.querySelectorAll("[role=dialog] > div")).toHaveLength(2);
  });
});
