import type { ComponentChildren } from "preact";
import { X } from "lucide-preact";
import { useId, useLayoutEffect, useRef } from "preact/hooks";

interface ModalProps {
  isOpen: boolean;
  onClose: () => void;
  title: ComponentChildren;
  children?: ComponentChildren;
  footer?: ComponentChildren;
  /** The dialog's name for screen readers when it has no title bar. */
  label?: string;
}

const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]):not([type="hidden"]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

/** The controls in this element that Tab reaches, in document order. */
const focusables = (element: Element) =>
  [...element.querySelectorAll<HTMLElement>(FOCUSABLE)].filter(
    (control) => control.getClientRects().length > 0,
  );

// The open dialogs, the newest last: only the newest keeps the focus.
const openDialogs: HTMLElement[] = [];

/**
 * A dialog over a dimmed, blurred backdrop. Only the close button and the caller's own buttons
 * close it: a stray click or Escape must not throw away a half-filled form.
 *
 * For the keyboard and screen readers it is named by its title, takes the focus when it opens
 * (its first control, else its first button below, else itself), keeps Tab and Shift+Tab inside
 * while it is the newest open dialog, and gives the focus back to where it was when it closes.
 */
export function Modal({ isOpen, onClose, title, children, footer, label }: ModalProps) {
  const dialog = useRef<HTMLDivElement>(null);
  const body = useRef<HTMLDivElement>(null);
  const titleId = useId();

  // A body long enough to scroll is a stop of Tab itself, so the keyboard can scroll it.
  useLayoutEffect(() => {
    const element = body.current;
    if (element) element.tabIndex = element.scrollHeight > element.clientHeight ? 0 : -1;
  });

  useLayoutEffect(() => {
    const element = dialog.current;
    if (!isOpen || !element) return;
    const opener = document.activeElement as HTMLElement | null;
    openDialogs.push(element);
    const firstControl = () => {
      const body = element.querySelector("[data-dialog-body]");
      const footerBar = element.querySelector("[data-dialog-footer]");
      return (body && focusables(body)[0]) ?? (footerBar && focusables(footerBar)[0]) ?? element;
    };
    // A control inside that took the focus itself (a search field) keeps it.
    if (!element.contains(document.activeElement)) firstControl().focus();

    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Tab" || openDialogs[openDialogs.length - 1] !== element) return;
      const at = document.activeElement;
      // The focused control went away (a step of the dialog changed): Tab starts inside again.
      if (!element.contains(at)) {
        event.preventDefault();
        firstControl().focus();
        return;
      }
      const controls = focusables(element);
      if (controls.length === 0) return event.preventDefault();
      const first = controls[0];
      const last = controls[controls.length - 1];
      if (event.shiftKey && (at === first || at === element)) {
        event.preventDefault();
        last.focus();
      } else if (!event.shiftKey && at === last) {
        event.preventDefault();
        first.focus();
      }
    };
    document.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("keydown", onKey);
      openDialogs.splice(openDialogs.indexOf(element), 1);
      if (opener && opener !== document.body && opener.isConnected) opener.focus();
    };
  }, [isOpen]);

  if (!isOpen) return null;
  const close = (
    <button
      type="button"
      aria-label="Close"
      onClick={onClose}
      class={`rounded-lg p-1 text-slate-500 hover:bg-slate-100 hover:text-slate-900 dark:text-slate-400 dark:hover:bg-slate-800 dark:hover:text-white ${title ? "" : "absolute top-3 right-3 z-10"}`}
    >
      <X size={18} aria-hidden="true" />
    </button>
  );
  return (
    <div class="fixed inset-0 z-50 flex items-center justify-center bg-black/60 p-4 backdrop-blur-[4px]">
      <div
        ref={dialog}
        role="dialog"
        aria-modal="true"
        aria-labelledby={title ? titleId : undefined}
        aria-label={title ? undefined : label}
        tabIndex={-1}
        class="relative flex max-h-[90vh] w-full max-w-[28rem] flex-col overflow-hidden rounded-2xl border border-slate-200 bg-white shadow-2xl outline-none dark:border-slate-800 dark:bg-slate-900"
      >
        {/* Without a title there is no title bar: the close button sits in the corner. */}
        {title ? (
          <div class="flex items-center justify-between border-b border-slate-200 px-5 py-4 dark:border-slate-800">
            <h2 id={titleId} class="font-bold text-slate-900 dark:text-white">
              {title}
            </h2>
            {close}
          </div>
        ) : (
          close
        )}
        <div ref={body} data-dialog-body class="flex-1 overflow-y-auto px-5 py-4">
          {children}
        </div>
        {footer && (
          <div
            data-dialog-footer
            class="flex justify-end gap-2 border-t border-slate-200 px-5 py-3 dark:border-slate-800"
          >
            {footer}
          </div>
        )}
      </div>
    </div>
  );
}

export default Modal;
