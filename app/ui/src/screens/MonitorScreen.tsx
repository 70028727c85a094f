import { ScreenPlaceholder } from "../components/ScreenPlaceholder";

export default function MonitorScreen() {
  return <ScreenPlaceholder screen="MonitorScreen" title="Health Metrics" />;
}
