/** The application's mark: a blue geometric head profile over a falling cost arrow. */
export function AppIcon({ class: className = "" }: { class?: string }) {
  return (
    <svg viewBox="0 0 64 64" class={className} aria-hidden="true">
      <rect width="64" height="64" rx="14" fill="#0f172a" />
      <path d="M22 50V36l-4-4 6-14 10-6h8l6 8-2 6 4 6-4 2v6h-8v6z" fill="#3b82f6" opacity=".9" />
      <path
        d="M30 24l6 6 5-3"
        stroke="#e0f2fe"
        stroke-width="3"
        fill="none"
        stroke-linecap="round"
      />
      <path
        d="M38 38l6 6 8-2M52 42v-6"
        stroke="#34d399"
        stroke-width="3.5"
        fill="none"
        stroke-linecap="round"
        stroke-linejoin="round"
      />
    </svg>
  );
}
