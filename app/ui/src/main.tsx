import { render } from "preact";
import { AppShell } from "./shell/AppShell";
import { ErrorBoundary } from "./shell/ErrorBoundary";
import "./styles.css";

render(
  <ErrorBoundary>
    <AppShell />
  </ErrorBoundary>,
  document.getElementById("root")!,
);
requestAnimationFrame(() => {
  document.getElementById("boot-screen")?.remove();
  performance.mark("vdn-shell-rendered");
});
