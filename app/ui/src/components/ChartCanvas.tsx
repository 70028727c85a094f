import {
  ArcElement,
  BarController,
  BarElement,
  CategoryScale,
  Chart,
  DoughnutController,
  Filler,
  Legend,
  LinearScale,
  LineController,
  LineElement,
  PointElement,
  Tooltip,
  type ChartData,
  type ChartOptions,
  type ChartType,
} from "chart.js";
import { useEffect, useRef } from "preact/hooks";

// The chart kinds the screens draw: line, bar and doughnut, with legends and tooltips.
Chart.register(
  LineController,
  BarController,
  DoughnutController,
  LineElement,
  PointElement,
  BarElement,
  ArcElement,
  CategoryScale,
  LinearScale,
  Filler,
  Legend,
  Tooltip,
);

interface ChartCanvasProps<T extends "line" | "bar" | "doughnut"> {
  type: T;
  data: ChartData<T>;
  options?: ChartOptions<T>;
  /** Classes of the sized box the chart fills (give it a height). */
  className?: string;
  ariaLabel?: string;
}

/** Text and grid colours of the current theme; labels in the page's own font. */
function applyThemeDefaults(): void {
  const dark = document.documentElement.classList.contains("dark");
  Chart.defaults.font.family = getComputedStyle(document.body).fontFamily;
  Chart.defaults.color = dark ? "#cbd5e1" : "#475569";
  Chart.defaults.borderColor = dark ? "rgba(148, 163, 184, 0.15)" : "rgba(100, 116, 139, 0.15)";
}

/** A Chart.js chart that follows its data and is destroyed with the component. */
export function ChartCanvas<T extends "line" | "bar" | "doughnut">({
  type,
  data,
  options,
  className = "h-64",
  ariaLabel,
}: ChartCanvasProps<T>) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const chart = useRef<Chart<ChartType> | null>(null);

  useEffect(() => {
    applyThemeDefaults();
    const created = new Chart(canvas.current!, {
      type,
      data,
      options: { responsive: true, maintainAspectRatio: false, ...options },
    } as never);
    chart.current = created as Chart<ChartType>;
    return () => {
      created.destroy();
      chart.current = null;
    };
    // The chart is rebuilt only when its kind changes; data and options update it in place.
  }, [type]);

  useEffect(() => {
    const current = chart.current;
    if (!current || (current.data === data && !options)) return;
    current.data = data as ChartData<ChartType>;
    current.options = { responsive: true, maintainAspectRatio: false, ...options } as never;
    current.update();
  }, [data, options]);

  return (
    <div class={`relative ${className}`}>
      <canvas ref={canvas} role="img" aria-label={ariaLabel} />
    </div>
  );
}

export default ChartCanvas;
