import { ScreenPlaceholder } from "../components/ScreenPlaceholder";

export default function Dashboard(_props: {
  onNavigate: (id: string, filter?: Record<string, unknown> | null) => void;
}) {
  return <ScreenPlaceholder screen="Dashboard" title="Dashboard" />;
}
