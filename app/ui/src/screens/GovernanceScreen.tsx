import { ScreenPlaceholder } from "../components/ScreenPlaceholder";

export default function GovernanceScreen() {
  return <ScreenPlaceholder screen="GovernanceScreen" title="Governance" />;
}
