import { ScreenPlaceholder } from "../components/ScreenPlaceholder";

export default function LogsScreen({ initialFilter }: { initialFilter?: unknown }) {
  return <ScreenPlaceholder screen="LogsScreen" title="Audit Log" details={{ initialFilter }} />;
}
