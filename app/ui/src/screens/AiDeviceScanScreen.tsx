import { ScreenPlaceholder } from "../components/ScreenPlaceholder";

export default function AiDeviceScanScreen() {
  return <ScreenPlaceholder screen="AiDeviceScanScreen" title="AI Device Scan" />;
}
