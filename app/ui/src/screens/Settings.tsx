import { ScreenPlaceholder } from "../components/ScreenPlaceholder";

interface SettingsProps {
  initialTab: string;
  showTabStrip: boolean;
  pageTitle: string;
  pageSubtitle: string;
}

export default function Settings({ initialTab, pageTitle, pageSubtitle }: SettingsProps) {
  return (
    <ScreenPlaceholder
      screen="Settings"
      title={pageTitle}
      subtitle={pageSubtitle}
      details={{ initialTab }}
    />
  );
}
