import { ScreenPlaceholder } from "../components/ScreenPlaceholder";

export default function HistoryScreen() {
  return <ScreenPlaceholder screen="HistoryScreen" title="Scan History" />;
}
