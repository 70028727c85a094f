import { ScreenPlaceholder } from "../components/ScreenPlaceholder";

export default function SettingsHubScreen(_props: {
  onNavigate: (id: string, filter?: Record<string, unknown> | null) => void;
}) {
  return <ScreenPlaceholder screen="SettingsHubScreen" title="Configuration" />;
}
