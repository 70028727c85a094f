import { Modal } from "../../components/Modal";
import { CredentialsTab } from "./accountEditor/CredentialsTab";
import { RulesTab } from "./accountEditor/RulesTab";
import { useAccountRules } from "./accountEditor/useAccountRules";
import { useAccountSave } from "./accountEditor/useAccountSave";
import { useEditorForm, type EditorOpening } from "./accountEditor/useEditorForm";
import { primaryButton, secondaryButton, Spinner } from "./controls";
import type { SectionProps } from "./section";

interface Props extends SectionProps {
  opening: EditorOpening | null;
  onClose: () => void;
}

/** The account dialog: credentials and routes on one tab, the scan rules on the other. */
export function AccountEditor(props: Props) {
  const { opening, onClose, data, showMessage } = props;
  const rules = useAccountRules(showMessage);
  const editor = useEditorForm(opening, data, rules);
  const close = () => {
    editor.hide();
    onClose();
  };
  const actions = useAccountSave(editor, rules, props, close);

  if (!opening) return null;

  const { tab } = editor;
  const tabButton = (id: "credentials" | "rules", label: string) => (
    <button
      type="button"
      role="tab"
      aria-selected={tab === id}
      onClick={() => editor.setTab(id)}
      class={`border-b-2 px-3 py-2 text-sm font-medium ${
        tab === id
          ? "border-indigo-600 text-indigo-700 dark:text-indigo-300"
          : "border-transparent text-slate-500"
      }`}
    >
      {label}
    </button>
  );

  return (
    <Modal
      isOpen
      onClose={close}
      title={
        <span>
          {editor.mode === "add" ? "Add Account" : "Edit Account"}
          <span class="block text-xs font-normal text-slate-500">
            Configure one provider at a time, validate connectivity locally, then apply scan policy.
          </span>
        </span>
      }
      footer={
        <div class="flex w-full flex-col gap-2">
          <div class="flex justify-end gap-2">
            <button
              type="button"
              class={secondaryButton}
              disabled={actions.testing}
              onClick={actions.testConnection}
            >
              {actions.testing && <Spinner />}
              {actions.testing ? "Testing..." : "Test Connection"}
            </button>
            <button type="button" class={secondaryButton} onClick={close}>
              Cancel
            </button>
            <button
              type="button"
              class={primaryButton}
              disabled={actions.saving}
              onClick={actions.save}
            >
              {actions.saving && <Spinner />}
              Save
            </button>
          </div>
          <p class="text-right text-xs text-slate-500">
            Saving an account only updates the local credential store on this machine.
          </p>
        </div>
      }
    >
      <div data-testid="account-editor" class="space-y-4">
        <div role="tablist" class="flex gap-2 border-b border-slate-200 dark:border-slate-800">
          {tabButton("credentials", "Credentials")}
          {tabButton("rules", "Scanning Rules")}
        </div>
        {tab === "credentials" ? (
          <CredentialsTab editor={editor} proxies={data.proxies} channels={data.channels} />
        ) : (
          <RulesTab
            rules={rules.rules}
            onToggle={(rule, enabled) => void rules.toggle(rule, enabled, editor.editAccountId())}
          />
        )}
      </div>
    </Modal>
  );
}
