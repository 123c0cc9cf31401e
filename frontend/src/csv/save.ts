import type { BackendBridge } from "../bridge/backend";
import { errorText } from "../bridge/ipc";
import { recordError } from "../diag/errors";

export type SaveResult = { path: string } | { error: string };

/**
 * Hands a CSV file to the backend, which writes it into the Downloads folder
 * under a name no other file has, and answers the path it wrote. Never throws:
 * a failure is recorded and answered.
 */
export async function saveCsv(
  bridge: Pick<BackendBridge, "saveReport">,
  fileName: string,
  text: string,
): Promise<SaveResult> {
  try {
    const path = await bridge.saveReport(fileName, text);
    if (typeof path === "string" && path !== "") return { path };
    recordError("export", "no path answered");
    return { error: "" };
  } catch (failure) {
    const message = errorText(failure);
    recordError("export", message || "unknown");
    return { error: message };
  }
}
