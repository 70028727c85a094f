import type { ComponentChildren } from "preact";

interface PageHeaderProps {
  title: ComponentChildren;
  subtitle?: ComponentChildren;
  icon?: ComponentChildren;
  actions?: ComponentChildren;
}

/**
 * The heading block of a screen. The shell moves the focus to its heading after navigation. The
 * actions stand beside the title while they fit in 46 % of the width; more of them take one row
 * of their own under it rather than a narrow stack.
 */
export function PageHeader({ title, subtitle, icon, actions }: PageHeaderProps) {
  return (
    <header class="vdn-page-header flex flex-wrap items-start justify-between gap-4 border-b border-slate-200 pb-6 dark:border-slate-800">
      <div class="flex min-w-0 flex-1 items-start gap-4 md:min-w-[54%]">
        {icon && (
          <div class="flex size-[2.75rem] shrink-0 items-center justify-center rounded-xl bg-teal-50 text-teal-700 dark:bg-teal-500/10 dark:text-teal-300">
            {icon}
          </div>
        )}
        <div class="min-w-0">
          <h1
            tabIndex={-1}
            class="vdn-page-title text-3xl font-semibold tracking-tight text-slate-900 dark:text-white"
          >
            {title}
          </h1>
          {subtitle && (
            <p class="mt-1 max-w-[48rem] text-sm text-slate-500 dark:text-slate-400">{subtitle}</p>
          )}
        </div>
      </div>
      {actions && (
        <div class="vdn-page-header-actions ml-auto flex min-w-[min(100%,max-content)] flex-wrap items-center justify-end gap-2">
          {actions}
        </div>
      )}
    </header>
  );
}

export default PageHeader;
