import { ScreenPlaceholder } from "../components/ScreenPlaceholder";

export default function SupportHubScreen(_props: {
  onNavigate: (id: string, filter?: Record<string, unknown> | null) => void;
}) {
  return <ScreenPlaceholder screen="SupportHubScreen" title="Support Center" />;
}
