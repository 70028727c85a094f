import { ScreenPlaceholder } from "../components/ScreenPlaceholder";

export default function FeedbackManager() {
  return <ScreenPlaceholder screen="FeedbackManager" title="Feedback" />;
}
