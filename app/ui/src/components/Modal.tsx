import type { ComponentChildren } from "preact";
import { X } from "lucide-preact";

interface ModalProps {
  isOpen: boolean;
  onClose: () => void;
  title: ComponentChildren;
  children?: ComponentChildren;
  footer?: ComponentChildren;
}

/**
 * A dialog over a dimmed, blurred backdrop. Only the close button and the caller's own buttons
 * close it: a stray click or Escape must not throw away a half-filled form.
 */
export function Modal({ isOpen, onClose, title, children, footer }: ModalProps) {
  if (!isOpen) return null;
  const close = (
    <button
      type="button"
      aria-label="Close"
      onClick={onClose}
      class={`rounded-lg p-1 text-slate-500 hover:bg-slate-100 hover:text-slate-900 dark:hover:bg-slate-800 dark:hover:text-white ${title ? "" : "absolute top-3 right-3 z-10"}`}
    >
      <X size={18} />
    </button>
  );
  return (
    <div class="fixed inset-0 z-50 flex items-center justify-center bg-black/60 p-4 backdrop-blur-[4px]">
      <div
        role="dialog"
        aria-modal="true"
        class="relative flex max-h-[90vh] w-full max-w-[28rem] flex-col overflow-hidden rounded-2xl border border-slate-200 bg-white shadow-2xl dark:border-slate-800 dark:bg-slate-900"
      >
        {/* Without a title there is no title bar: the close button sits in the corner. */}
        {title ? (
          <div class="flex items-center justify-between border-b border-slate-200 px-5 py-4 dark:border-slate-800">
            <h2 class="font-bold text-slate-900 dark:text-white">{title}</h2>
            {close}
          </div>
        ) : (
          close
        )}
        <div class="flex-1 overflow-y-auto px-5 py-4">{children}</div>
        {footer && (
          <div class="flex justify-end gap-2 border-t border-slate-200 px-5 py-3 dark:border-slate-800">
            {footer}
          </div>
        )}
      </div>
    </div>
  );
}

export default Modal;
