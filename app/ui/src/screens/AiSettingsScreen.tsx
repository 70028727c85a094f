import { ScreenPlaceholder } from "../components/ScreenPlaceholder";

export default function AiSettingsScreen() {
  return <ScreenPlaceholder screen="AiSettingsScreen" title="AI Runtime Settings" />;
}
