// A batch on the selected TVs: every TV's outcome is handled once, from its
// event, else from the reply, else as a failure when the whole call fails.
import type { BackendBridge } from "../bridge/backend";
import type { ActionOutcome, BatchAction } from "../bridge/types";

export async function runBatch(input: {
  bridge: Pick<BackendBridge, "batch">;
  serials: readonly string[];
  action: BatchAction;
  concurrency: number;
  onOutcome: (outcome: ActionOutcome) => void;
}): Promise<void> {
  const serials = [...input.serials];
  const pending = new Set(serials);
  const handle = (outcome: ActionOutcome | null | undefined) => {
    if (!outcome || typeof outcome.serial !== "string" || !pending.delete(outcome.serial)) return;
    input.onOutcome(outcome);
  };
  try {
    const reply = await input.bridge.batch(serials, input.action, input.concurrency, handle);
    if (Array.isArray(reply)) for (const outcome of reply) handle(outcome);
  } catch {
    for (const serial of serials) handle({ serial, status: "fail", code: "unknown" });
  }
}
