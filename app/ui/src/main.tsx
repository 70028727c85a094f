import { render } from "preact";
import { dashboardPaintMark } from "./screens/Dashboard";
import { FirstScreen, firstScreenModule } from "./firstScreen";
import "./styles.css";

// The longest the shell waits for the first screen's module before it renders without it.
const FIRST_SCREEN_WAIT_MS = 1000;

function renderShell() {
  render(<FirstScreen />, document.getElementById("root")!);
  requestAnimationFrame(() => {
    document.getElementById("boot-screen")?.remove();
    performance.mark("vdn-shell-rendered");
  });
}

// The build writes the shell's first render into the page, which draws it before this script has
// run. The render takes those elements over (the same elements, so nothing on screen changes),
// once that first frame is out (the page marks it): the frame does not wait for the render.
function takeOverShell() {
  if (performance.getEntriesByName(dashboardPaintMark).length > 0) renderShell();
  else requestAnimationFrame(() => setTimeout(renderShell, 0));
}

const start = () =>
  document.getElementById("root")!.firstElementChild ? takeOverShell() : renderShell();
Promise.race([
  firstScreenModule,
  new Promise((resolve) => setTimeout(resolve, FIRST_SCREEN_WAIT_MS)),
]).then(start, start);
