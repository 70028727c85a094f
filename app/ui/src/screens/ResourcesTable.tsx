import { ScreenPlaceholder } from "../components/ScreenPlaceholder";

export default function ResourcesTable({ initialFilter }: { initialFilter?: unknown }) {
  return (
    <ScreenPlaceholder screen="ResourcesTable" title="Scan Results" details={{ initialFilter }} />
  );
}
