import { Check, ChevronDown, Search } from "lucide-preact";
import { useEffect, useRef, useState } from "preact/hooks";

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
}

/** Options whose label and value, joined by a space, contain the search text (any case). */
export function filterOptions(options: readonly SelectOption[], search: string): SelectOption[] {
  const needle = search.trim().toLowerCase();
  if (!needle) return [...options];
  return options.filter((option) =>
    `${option.label} ${option.value}`.toLowerCase().includes(needle),
  );
}

export function CustomSelect({
  value,
  onChange,
  options,
  placeholder = "Select",
  className = "",
  disabled = false,
  searchable = false,
  searchPlaceholder = "Search...",
}: CustomSelectProps) {
  const [open, setOpen] = useState(false);
  const [search, setSearch] = useState("");
  const container = useRef<HTMLDivElement>(null);
  const searchField = useRef<HTMLInputElement>(null);

  const close = () => {
    setOpen(false);
    setSearch("");
  };

  useEffect(() => {
    if (!open) return;
    searchField.current?.focus();
    const onPointerDown = (event: MouseEvent) => {
      if (!container.current?.contains(event.target as Node)) close();
    };
    document.addEventListener("mousedown", onPointerDown);
    return () => document.removeEventListener("mousedown", onPointerDown);
  }, [open]);

  const selected = options.find((option) => option.value === value);
  const shown = searchable ? filterOptions(options, search) : options;

  return (
    <div ref={container} class={`relative ${className}`}>
      <button
        type="button"
        disabled={disabled}
        aria-haspopup="listbox"
        aria-expanded={open}
        onClick={() => (open ? close() : !disabled && setOpen(true))}
        class="flex w-full items-center justify-between gap-2 rounded-lg border border-slate-300 bg-white px-3 py-2 text-left text-sm text-slate-800 hover:border-slate-400 disabled:cursor-not-allowed disabled:opacity-50 dark:border-slate-700 dark:bg-slate-900 dark:text-slate-200"
      >
        <span class={`truncate ${selected ? "" : "text-slate-400"}`}>
          {selected ? selected.label : placeholder}
        </span>
        <ChevronDown
          size={16}
          class={`shrink-0 text-slate-400 transition-transform ${open ? "rotate-180" : ""}`}
        />
      </button>
      {open && (
        <div class="absolute z-40 mt-1 flex max-h-60 w-full flex-col overflow-hidden rounded-lg border border-slate-200 bg-white shadow-lg dark:border-slate-700 dark:bg-slate-900">
          {searchable && (
            <div class="flex items-center gap-2 border-b border-slate-200 px-3 py-2 dark:border-slate-700">
              <Search size={14} class="text-slate-400" />
              <input
                ref={searchField}
                value={search}
                onInput={(event) => setSearch((event.target as HTMLInputElement).value)}
                placeholder={searchPlaceholder}
                class="w-full bg-transparent text-sm outline-none"
              />
            </div>
          )}
          <ul role="listbox" class="overflow-y-auto py-1">
            {shown.length === 0 ? (
              <li class="px-3 py-2 text-sm text-slate-400">No results found</li>
            ) : (
              shown.map((option) => {
                const isSelected = option.value === value;
                return (
                  <li
                    key={option.value}
                    role="option"
                    aria-selected={isSelected}
                    onClick={() => {
                      onChange(option.value);
                      close();
                    }}
                    class={`flex cursor-pointer items-center justify-between px-3 py-2 text-sm ${
                      isSelected
                        ? "bg-teal-50 font-medium text-teal-800 dark:bg-teal-500/15 dark:text-teal-200"
                        : "text-slate-700 hover:bg-slate-100 dark:text-slate-300 dark:hover:bg-slate-800"
                    }`}
                  >
                    <span class="truncate">{option.label}</span>
                    {isSelected && <Check size={14} />}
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
