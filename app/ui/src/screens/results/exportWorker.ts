// The export worker: runs one export job at a time over the parts of its scope the page sends.
import { errorText } from "../../bridge/ipc";
import { ExportJobRun, type FromWorker, type ToWorker } from "./exportJob";

let run: ExportJobRun | null = null;
const answer = (message: FromWorker) => self.postMessage(message);

self.onmessage = async (event: MessageEvent<ToWorker>) => {
  const message = event.data;
  try {
    if (message.type === "start") run = new ExportJobRun(message.job);
    else if (!run) throw new Error("export job not started");
    else if (message.type === "part") run.add(message.part);
    else {
      const finished = run;
      run = null;
      answer({ type: "done", output: await finished.finish() });
    }
  } catch (error) {
    run = null;
    answer({ type: "failed", error: errorText(error) });
  }
};
