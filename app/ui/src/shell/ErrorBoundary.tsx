import { Component, type ComponentChildren } from "preact";

interface State {
  error: Error | null;
}

/** Replaces the whole window with an error page after any render error below it. */
export class ErrorBoundary extends Component<{ children: ComponentChildren }, State> {
  state: State = { error: null };

  static getDerivedStateFromError(error: unknown): State {
    return { error: error instanceof Error ? error : new Error(String(error)) };
  }

  componentDidCatch(error: unknown): void {
    console.error("Uncaught error:", error);
  }

  render() {
    const { error } = this.state;
    if (!error) return this.props.children;
    return (
      <div class="min-h-screen bg-red-50 p-8 text-red-900" role="alert">
        <h1 class="mb-2 text-2xl font-bold">Application Error</h1>
        <p class="mb-4">Please report this issue through the local Support Center.</p>
        <pre class="overflow-auto whitespace-pre-wrap rounded-lg bg-white p-4 text-sm text-red-800 shadow">
          {`${error.message}\n${error.stack ?? ""}`}
        </pre>
      </div>
    );
  }
}
