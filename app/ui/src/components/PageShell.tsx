import type { ComponentChildren } from "preact";

interface PageShellProps {
  children?: ComponentChildren;
  /** Tailwind max-width class of the centred content. */
  maxWidthClassName?: string;
  /** Tailwind classes of the content column (vertical spacing by default). */
  className?: string;
}

/** The padded page frame of a screen, with a faint teal highlight. */
export function PageShell({
  children,
  maxWidthClassName = "max-w-[72rem]",
  className = "space-y-8",
}: PageShellProps) {
  return (
    <div class="vdn-page-shell relative min-h-screen bg-[radial-gradient(ellipse_at_top_left,rgba(20,184,166,0.07),transparent_55%)] p-8">
      <div class={`mx-auto w-full ${maxWidthClassName} ${className}`}>{children}</div>
    </div>
  );
}

export default PageShell;
