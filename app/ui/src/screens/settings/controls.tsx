// Small controls the settings sections share.
import type { ComponentChildren } from "preact";
import { CheckCircle2, Eye, EyeOff, Loader2, Pencil, Trash2, X, XCircle } from "lucide-preact";
import { Modal } from "../../components/Modal";
import { proxyProfileLabel } from "./channels";
import { DIRECT, GLOBAL } from "./model";
import type { ProxyProfile } from "../../bridge/commands/proxies";

export const inputClass =
  "w-full rounded-lg border border-slate-300 bg-white px-3 py-2 text-sm text-slate-900 placeholder:text-slate-400 dark:border-slate-700 dark:bg-slate-950 dark:text-slate-100";
export const labelClass = "mb-1 block text-sm font-medium text-slate-700 dark:text-slate-300";
export const cardClass =
  "rounded-2xl border border-slate-200 bg-white p-5 dark:border-slate-800 dark:bg-slate-900";
export const primaryButton =
  "inline-flex items-center gap-2 rounded-lg bg-indigo-600 px-4 py-2 text-sm font-semibold text-white hover:bg-indigo-500 disabled:cursor-not-allowed disabled:opacity-60";
export const secondaryButton =
  "inline-flex items-center gap-2 rounded-lg border border-slate-300 px-4 py-2 text-sm font-medium text-slate-700 hover:bg-slate-100 disabled:cursor-not-allowed disabled:opacity-60 dark:border-slate-700 dark:text-slate-200 dark:hover:bg-slate-800";
export const iconButton =
  "rounded-lg p-2 text-slate-500 hover:bg-slate-100 hover:text-slate-900 disabled:cursor-not-allowed disabled:opacity-50 dark:hover:bg-slate-800 dark:hover:text-white";

export const value = (event: Event) => (event.currentTarget as HTMLInputElement).value;

export const Spinner = ({ size = 16 }: { size?: number }) => (
  <Loader2 size={size} class="animate-spin" aria-hidden="true" />
);

export interface BannerMessage {
  text: string;
  kind: "success" | "error";
  id: number;
}

export function Banner({
  message,
  onClose,
}: {
  message: BannerMessage | null;
  onClose: () => void;
}) {
  if (!message) return null;
  const error = message.kind === "error";
  return (
    <div
      role={error ? "alert" : "status"}
      data-testid="settings-banner"
      data-kind={message.kind}
      class={`fixed top-4 right-4 z-[60] flex max-w-[36rem] items-start gap-2 rounded-xl border px-4 py-3 text-sm shadow-lg ${
        error
          ? "border-rose-300 bg-rose-50 text-rose-800 dark:border-rose-500/40 dark:bg-rose-950 dark:text-rose-200"
          : "border-emerald-300 bg-emerald-50 text-emerald-800 dark:border-emerald-500/40 dark:bg-emerald-950 dark:text-emerald-200"
      }`}
    >
      {error ? <XCircle size={18} class="shrink-0" /> : <CheckCircle2 size={18} class="shrink-0" />}
      <span class="break-words whitespace-pre-wrap" data-testid="settings-banner-text">
        {message.text}
      </span>
      <button type="button" aria-label="Close message" onClick={onClose} class="shrink-0">
        <X size={16} />
      </button>
    </div>
  );
}

export interface Confirmation {
  title?: string;
  message?: string;
  /** A second, smaller line under the message. */
  detail?: string;
  confirmLabel?: string;
  destructive?: boolean;
  action: () => Promise<void> | void;
}

export function ConfirmDialog({
  request,
  busy,
  onCancel,
  onConfirm,
}: {
  request: Confirmation | null;
  busy: boolean;
  onCancel: () => void;
  onConfirm: () => void;
}) {
  if (!request) return null;
  return (
    <Modal
      isOpen
      onClose={() => !busy && onCancel()}
      title={request.title ?? "Confirm Action"}
      footer={
        <>
          <button type="button" class={secondaryButton} disabled={busy} onClick={onCancel}>
            Cancel
          </button>
          <button
            type="button"
            disabled={busy}
            onClick={onConfirm}
            class={`${primaryButton} ${request.destructive ? "bg-rose-600 hover:bg-rose-500" : ""}`}
          >
            {busy ? "Processing..." : (request.confirmLabel ?? "Confirm")}
          </button>
        </>
      }
    >
      <p class="text-sm text-slate-600 dark:text-slate-300">{request.message ?? ""}</p>
      {request.detail && <p class="mt-2 text-xs text-slate-500">{request.detail}</p>}
    </Modal>
  );
}

export function Switch({
  checked,
  onChange,
  label,
  disabled,
  title,
  children,
}: {
  checked: boolean;
  onChange: (next: boolean) => void;
  label: string;
  disabled?: boolean;
  title?: string;
  children?: ComponentChildren;
}) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={checked}
      aria-label={label}
      title={title}
      disabled={disabled}
      onClick={() => onChange(!checked)}
      class="inline-flex items-center gap-2 text-sm disabled:cursor-not-allowed disabled:opacity-60"
    >
      <span
        class={`relative inline-block h-5 w-9 rounded-full transition-colors ${
          checked ? "bg-indigo-600" : "bg-slate-300 dark:bg-slate-700"
        }`}
      >
        <span
          class={`absolute top-0.5 size-4 rounded-full bg-white transition-all ${
            checked ? "left-[1.125rem]" : "left-0.5"
          }`}
        />
      </span>
      {children}
    </button>
  );
}

/** A masked input with the eye button inside it; one visibility flag serves a whole editor. */
export function SecretInput({
  value: text,
  onInput,
  placeholder,
  visible,
  onToggle,
  name,
}: {
  value: string;
  onInput: (text: string) => void;
  placeholder: string;
  visible: boolean;
  onToggle: () => void;
  name?: string;
}) {
  const label = visible ? "Hide secret value" : "Show secret value";
  return (
    <div class="relative">
      <input
        type={visible ? "text" : "password"}
        value={text}
        name={name}
        autocomplete="off"
        placeholder={placeholder}
        aria-label={placeholder}
        onInput={(event) => onInput(value(event))}
        class={`${inputClass} pr-10`}
      />
      <button
        type="button"
        title={label}
        aria-label={label}
        onClick={onToggle}
        class="absolute top-1/2 right-2 -translate-y-1/2 text-slate-400 hover:text-slate-700 dark:hover:text-slate-200"
      >
        {visible ? <EyeOff size={16} /> : <Eye size={16} />}
      </button>
    </div>
  );
}

export function SectionHeading({
  title,
  text,
  actions,
}: {
  title: string;
  text?: string;
  actions?: ComponentChildren;
}) {
  return (
    <div class="flex flex-wrap items-end justify-between gap-3">
      <div>
        <h2 class="text-lg font-semibold text-slate-900 dark:text-white">{title}</h2>
        {text && <p class="text-sm text-slate-500 dark:text-slate-400">{text}</p>}
      </div>
      {actions && <div class="flex flex-wrap gap-2">{actions}</div>}
    </div>
  );
}

/** The edit and delete buttons of a listed item. */
export function EditDeleteButtons({
  name,
  onEdit,
  onDelete,
  deleteTitle = "Delete",
}: {
  name: string;
  onEdit: () => void;
  onDelete: () => void;
  deleteTitle?: string;
}) {
  return (
    <>
      <button
        type="button"
        class={iconButton}
        title="Edit"
        aria-label={`Edit ${name}`}
        onClick={onEdit}
      >
        <Pencil size={16} />
      </button>
      <button
        type="button"
        class={iconButton}
        title={deleteTitle}
        aria-label={`${deleteTitle} ${name}`}
        onClick={onDelete}
      >
        <Trash2 size={16} />
      </button>
    </>
  );
}

/** The proxy choices of an account or a channel: direct, the default policy, each profile. */
export function ProxyChoiceOptions({ proxies }: { proxies: ProxyProfile[] }) {
  return (
    <>
      <option value={DIRECT}>No Proxy (Direct) (Recommended)</option>
      <option value={GLOBAL}>Use Default Proxy Policy</option>
      {proxies.map((p) => (
        <option key={p.id} value={p.id}>
          {proxyProfileLabel(p)}
        </option>
      ))}
    </>
  );
}

/** A masked input with a "Show"/"Hide" button beside it. */
export function RevealInput({
  id,
  label,
  value: text,
  onInput,
  placeholder,
  visible,
  onToggle,
  titles,
}: {
  id?: string;
  label?: string;
  value: string;
  onInput: (text: string) => void;
  placeholder: string;
  visible: boolean;
  onToggle: () => void;
  titles: [show: string, hide: string];
}) {
  return (
    <div class="flex gap-2">
      <input
        id={id}
        type={visible ? "text" : "password"}
        autocomplete="off"
        aria-label={label}
        class={inputClass}
        placeholder={placeholder}
        value={text}
        onInput={(event) => onInput(value(event))}
      />
      <button
        type="button"
        class={secondaryButton}
        title={visible ? titles[1] : titles[0]}
        onClick={onToggle}
      >
        {visible ? "Hide" : "Show"}
      </button>
    </div>
  );
}
