import { ScreenPlaceholder } from "../components/ScreenPlaceholder";

export default function ProviderResourcesScreen() {
  return <ScreenPlaceholder screen="ProviderResourcesScreen" title="Resource Inventory" />;
}
