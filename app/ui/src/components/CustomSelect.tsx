import { Check, ChevronDown, Search } from "lucide-preact";
import { useEffect, useId, useLayoutEffect, useRef, useState } from "preact/hooks";

export interface SelectOption {
  value: string;
  label: string;
}

interface CustomSelectProps {
  value: string | null | undefined;
  onChange: (value: string) => void;
  options: readonly SelectOption[];
  placeholder?: string;
  className?: string;
  disabled?: boolean;
  searchable?: boolean;
  searchPlaceholder?: string;
  /** What is chosen, for screen readers: the button reads "{label}: {shown text}". */
  label?: string;
}

/** Options whose label and value, joined by a space, contain the search text (any case). */
export function filterOptions(options: readonly SelectOption[], search: string): SelectOption[] {
  const needle = search.trim().toLowerCase();
  if (!needle) return [...options];
  return options.filter((option) =>
    `${option.label} ${option.value}`.toLowerCase().includes(needle),
  );
}

/**
 * The option that typed letters lead to: the first, after `from`, whose label starts with them
 * (the search wraps round); a repeated single letter steps through the options it starts.
 */
export function typeAheadIndex(
  options: readonly SelectOption[],
  typed: string,
  from: number,
): number {
  const lower = typed.toLowerCase();
  const needle = /^(.)\1+$/u.test(lower) ? lower[0] : lower;
  const start = needle.length > 1 && from >= 0 ? from : from + 1;
  for (let step = 0; step < options.length; step += 1) {
    const index = (start + step + options.length) % options.length;
    if (options[index].label.toLowerCase().startsWith(needle)) return index;
  }
  return -1;
}

const TYPE_AHEAD_MS = 600;
const isPrintable = (event: KeyboardEvent) =>
  event.key.length === 1 && !event.ctrlKey && !event.metaKey && !event.altKey;

/**
 * A drop-down list that works as a listbox from the keyboard: arrow keys, Home and End move
 * through the options, Enter chooses, Escape closes and gives the focus back to the button, and
 * typed letters jump to an option (or, in a searchable list, go into the search field).
 */
export function CustomSelect({
  value,
  onChange,
  options,
  placeholder = "Select",
  className = "",
  disabled = false,
  searchable = false,
  searchPlaceholder = "Search...",
  label,
}: CustomSelectProps) {
  const [open, setOpen] = useState(false);
  const [search, setSearch] = useState("");
  const [active, setActive] = useState(-1);
  const container = useRef<HTMLDivElement>(null);
  const button = useRef<HTMLButtonElement>(null);
  const searchField = useRef<HTMLInputElement>(null);
  const list = useRef<HTMLUListElement>(null);
  const typed = useRef({ text: "", at: 0 });
  const id = useId();
  const listId = `${id}-list`;
  const optionId = (index: number) => `${id}-option-${index}`;

  const selected = options.find((option) => option.value === value);
  const shown = searchable ? filterOptions(options, search) : options;

  const close = (refocus: boolean) => {
    setOpen(false);
    setSearch("");
    setActive(-1);
    if (refocus) button.current?.focus();
  };
  /** Opens the list on the chosen option, else on the first. */
  const openList = () => {
    if (disabled) return;
    setActive(
      Math.max(
        0,
        shown.findIndex((option) => option.value === value),
      ),
    );
    setOpen(true);
  };
  const choose = (option: SelectOption) => {
    onChange(option.value);
    close(true);
  };
  const typeAhead = (key: string, from: number) => {
    const now = Date.now();
    const text = now - typed.current.at > TYPE_AHEAD_MS ? key : typed.current.text + key;
    typed.current = { text, at: now };
    const index = typeAheadIndex(shown, text, from);
    if (index >= 0) setActive(index);
    return index;
  };

  // The focus moves as the list shows, before the next key arrives.
  useLayoutEffect(() => {
    if (open) (searchable ? searchField.current : list.current)?.focus();
  }, [open]);

  useEffect(() => {
    if (!open) return;
    const onPointerDown = (event: MouseEvent) => {
      if (!container.current?.contains(event.target as Node)) close(false);
    };
    document.addEventListener("mousedown", onPointerDown);
    return () => document.removeEventListener("mousedown", onPointerDown);
  }, [open]);

  useEffect(() => {
    if (open && active >= 0)
      document.getElementById(optionId(active))?.scrollIntoView?.({ block: "nearest" });
  }, [open, active]);

  const onButtonKey = (event: KeyboardEvent) => {
    if (open || disabled) return;
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      openList();
    } else if (isPrintable(event) && event.key !== " ") {
      event.preventDefault();
      if (searchable) {
        setSearch(event.key);
        setActive(0);
        setOpen(true);
      } else {
        openList();
        typeAhead(
          event.key,
          shown.findIndex((option) => option.value === value),
        );
      }
    }
  };

  const onListKey = (event: KeyboardEvent) => {
    const last = shown.length - 1;
    switch (event.key) {
      case "ArrowDown":
        setActive((index) => Math.min(index + 1, last));
        break;
      case "ArrowUp":
        setActive((index) => Math.max(index - 1, 0));
        break;
      case "Home":
        setActive(0);
        break;
      case "End":
        setActive(last);
        break;
      case "Enter":
        if (active >= 0 && active <= last) choose(shown[active]);
        break;
      case "Escape":
        // The list closes; a dialog around it stays open.
        event.stopPropagation();
        close(true);
        break;
      case "Tab":
        close(false);
        return;
      default:
        if (!searchable && isPrintable(event)) typeAhead(event.key, active);
        return;
    }
    event.preventDefault();
  };

  const activeId = open && active >= 0 && active < shown.length ? optionId(active) : undefined;

  return (
    <div ref={container} class={`relative ${className}`}>
      <button
        ref={button}
        type="button"
        disabled={disabled}
        aria-haspopup="listbox"
        aria-expanded={open}
        aria-controls={open ? listId : undefined}
        aria-label={label ? `${label}: ${selected ? selected.label : placeholder}` : undefined}
        onClick={() => (open ? close(false) : openList())}
        onKeyDown={onButtonKey}
        class="flex w-full items-center justify-between gap-2 rounded-lg border border-slate-300 bg-white px-3 py-2 text-left text-sm text-slate-800 hover:border-slate-400 disabled:cursor-not-allowed disabled:opacity-50 dark:border-slate-700 dark:bg-slate-900 dark:text-slate-200"
      >
        <span class={`truncate ${selected ? "" : "text-slate-500 dark:text-slate-400"}`}>
          {selected ? selected.label : placeholder}
        </span>
        <ChevronDown
          size={16}
          aria-hidden="true"
          class={`shrink-0 text-slate-400 transition-transform ${open ? "rotate-180" : ""}`}
        />
      </button>
      {open && (
        <div class="absolute z-40 mt-1 flex max-h-60 w-full flex-col overflow-hidden rounded-lg border border-slate-200 bg-white shadow-lg dark:border-slate-700 dark:bg-slate-900">
          {searchable && (
            <div class="flex items-center gap-2 border-b border-slate-200 px-3 py-2 dark:border-slate-700">
              <Search size={14} aria-hidden="true" class="text-slate-500 dark:text-slate-400" />
              <input
                ref={searchField}
                value={search}
                role="combobox"
                aria-expanded="true"
                aria-controls={listId}
                aria-autocomplete="list"
                aria-activedescendant={activeId}
                aria-label={searchPlaceholder}
                onInput={(event) => {
                  setSearch((event.target as HTMLInputElement).value);
                  setActive(0);
                }}
                onKeyDown={onListKey}
                placeholder={searchPlaceholder}
                class="w-full bg-transparent text-sm outline-none"
              />
            </div>
          )}
          <ul
            ref={list}
            id={listId}
            role="listbox"
            tabIndex={-1}
            aria-label={label ?? placeholder}
            aria-activedescendant={searchable ? undefined : activeId}
            onKeyDown={searchable ? undefined : onListKey}
            class="overflow-y-auto py-1 outline-none"
          >
            {shown.length === 0 ? (
              <li
                role="option"
                aria-disabled="true"
                aria-selected="false"
                class="px-3 py-2 text-sm text-slate-500 dark:text-slate-400"
              >
                No results found
              </li>
            ) : (
              shown.map((option, index) => {
                const isSelected = option.value === value;
                return (
                  <li
                    key={option.value}
                    id={optionId(index)}
                    role="option"
                    aria-selected={isSelected}
                    onClick={() => choose(option)}
                    onMouseMove={() => active !== index && setActive(index)}
                    class={`flex cursor-pointer items-center justify-between px-3 py-2 text-sm ${
                      isSelected
                        ? "bg-teal-50 font-medium text-teal-800 dark:bg-teal-500/15 dark:text-teal-200"
                        : "text-slate-700 hover:bg-slate-100 dark:text-slate-300 dark:hover:bg-slate-800"
                    } ${index === active ? "outline-2 -outline-offset-2 outline-indigo-500" : ""}`}
                  >
                    <span class="truncate">{option.label}</span>
                    {isSelected && <Check size={14} aria-hidden="true" />}
                  </li>
                );
              })
            )}
          </ul>
        </div>
      )}
    </div>
  );
}

export default CustomSelect;
