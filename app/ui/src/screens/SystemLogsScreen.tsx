import { ScreenPlaceholder } from "../components/ScreenPlaceholder";

export default function SystemLogsScreen() {
  return <ScreenPlaceholder screen="SystemLogsScreen" title="System Logs" />;
}
