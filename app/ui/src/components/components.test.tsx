// @vitest-environment jsdom
import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CustomSelect } from "./CustomSelect";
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

  it("shows a footer bar only when a footer is given", () => {
    act(() => render(<Modal isOpen onClose={() => {}} title="T" />, root));
    expect(root.querySelectorAll("[role=dialog] > div")).toHaveLength(2);
  });
});
