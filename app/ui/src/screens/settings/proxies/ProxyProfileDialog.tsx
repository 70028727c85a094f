import { Modal } from "../../../components/Modal";
import {
  inputClass,
  primaryButton,
  RevealInput,
  secondaryButton,
  Spinner,
  value,
} from "../controls";
import { PROXY_PROTOCOLS } from "../proxyUrl";
import type { ProxyProfiles } from "./useProxyProfiles";

/** The editor of one named proxy profile; a stored password is kept when left empty. */
export function ProxyProfileDialog({ profiles }: { profiles: ProxyProfiles }) {
  const { form, setFormField } = profiles;
  if (!form) return null;
  return (
    <Modal
      isOpen
      onClose={profiles.closeForm}
      title={form.id ? "Edit Proxy" : "Add Proxy"}
      footer={
        <>
          <button type="button" class={secondaryButton} onClick={profiles.closeForm}>
            Cancel
          </button>
          <button
            type="button"
            class={primaryButton}
            disabled={profiles.savingProfile}
            onClick={profiles.saveProfile}
          >
            {profiles.savingProfile && <Spinner />}
            Save Proxy
          </button>
        </>
      }
    >
      <div class="space-y-2" data-testid="proxy-editor">
        <input
          class={inputClass}
          aria-label="Proxy Name"
          placeholder="Proxy Name (e.g. Office SOCKS)"
          value={form.name}
          onInput={(e) => setFormField({ name: value(e) })}
        />
        <select
          class={inputClass}
          aria-label="Protocol"
          value={form.protocol}
          onChange={(e) => setFormField({ protocol: value(e) })}
        >
          {PROXY_PROTOCOLS.map((p) => (
            <option key={p.value} value={p.value}>
              {p.label}
            </option>
          ))}
        </select>
        <input
          class={inputClass}
          aria-label="Host"
          placeholder="Host"
          value={form.host}
          onInput={(e) => setFormField({ host: value(e) })}
        />
        <input
          class={inputClass}
          type="number"
          min="1"
          max="65535"
          aria-label="Port"
          placeholder="Port"
          value={form.port}
          onInput={(e) => setFormField({ port: value(e) })}
        />
        <input
          class={inputClass}
          aria-label="Username (Optional)"
          placeholder="Username (Optional)"
          value={form.username}
          onInput={(e) => setFormField({ username: value(e) })}
        />
        <RevealInput
          label="Password (Optional)"
          value={form.password}
          onInput={(text: string) => setFormField({ password: text })}
          placeholder={
            form.storedPassword
              ? "Password (Optional, stored; leave empty to keep)"
              : "Password (Optional)"
          }
          visible={profiles.formVisible}
          onToggle={profiles.toggleFormPassword}
          titles={["Show password", "Hide password"]}
        />
      </div>
    </Modal>
  );
}
