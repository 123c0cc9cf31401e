// The adb start-up of the views that list TVs (the wizard's connect step and
// the console): the platform information; when USB is offered and the
// platform tools are missing, the tools; then, with USB, the view's listing.
import type { BackendBridge } from "../bridge/backend";
import type { PlatformInfo } from "../bridge/types";
import { recorded, useKeyedRequest } from "./keyedRequest";

export interface AdbStartup {
  /** The platform information, null until it arrives (and after it failed). */
  platform: PlatformInfo | null;
  /** The platform tools are being fetched. */
  fetchingTools: boolean;
}

/**
 * Runs the start-up once for each bridge. Any failure ends it and is recorded
 * in the area "adb" (a failed fetch of the tools therefore lists nothing); a
 * view that is gone starts nothing more. `list` is the view's own listing.
 */
export function useAdbStartup(
  bridge: Pick<BackendBridge, "platformInfo" | "ensureAdb">,
  list: () => Promise<void>,
): AdbStartup {
  const info = useKeyedRequest(bridge, (b) => recorded("adb", b.platformInfo()));
  const usb = info.data?.usb ? info.data : null;
  const tools = useKeyedRequest(usb && !usb.adbReady ? usb : null, () => recorded("adb", bridge.ensureAdb()));
  const ready = usb && (usb.adbReady || (!tools.loading && tools.error === null)) ? usb : null;
  useKeyedRequest(ready, () => recorded("adb", list()));
  return { platform: info.data, fetchingTools: tools.loading };
}
