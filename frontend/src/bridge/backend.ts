// Named wrappers of the backend commands the views use.
import { invoke as shellInvoke, listen as shellListen, type Invoke, type Listen, type Unlisten } from "./ipc";
import { OperationTracker, operationTracker } from "./tracker";

export interface ReleaseRecord {
  version_code: number;
  version_name?: string | null;
  channel?: string;
  url: string;
  sha256: string;
  size_bytes: number;
}

type Callback = (payload: any) => void;

interface WithSerial {
  serial?: unknown;
}

/** Runs one command with its event subscriptions; an entry without a handler subscribes to nothing. */
async function withEvents<T>(
  listen: Listen,
  subscriptions: Array<[string, ((payload: unknown) => void) | undefined]>,
  run: () => Promise<T>,
): Promise<T> {
  const unlistens: Unlisten[] = [];
  try {
    for (const [event, handler] of subscriptions) if (handler) unlistens.push(await listen(event, handler));
  } catch (error) {
    for (const unlisten of unlistens) unlisten();
    throw error;
  }
  try {
    return await run();
  } finally {
    for (const unlisten of unlistens) unlisten();
  }
}

export function createBackendBridge(invoke: Invoke = shellInvoke, listen: Listen = shellListen, tracker: OperationTracker = operationTracker) {
  const withProgress = <T,>(target: string, onProgress: Callback | undefined, run: () => Promise<T>) =>
    withEvents(
      listen,
      [
        [
          "device://connect-progress",
          onProgress &&
            ((payload) => {
              if ((payload as { target?: unknown } | null)?.target === target) onProgress(payload);
            }),
        ],
      ],
      run,
    );

  const bridge = {
    platformInfo: () => invoke<any>("platform_info"),
    ensureAdb: () => invoke<any>("ensure_adb"),
    list: () => invoke<any>("device_list"),
    connect: (ip: string, port?: number, onProgress?: Callback, waitSecs?: number | null) => {
      const p = port ?? 5555;
      return withProgress(`${ip}:${p}`, onProgress, () => invoke<any>("device_connect", { ip, port: p, waitSecs: waitSecs ?? null }));
    },
    pair: (ip: string, port: number, code: string) => invoke<any>("device_pair", { ip, port, code }),
    findConnectPort: (ip: string, guid: string | null | undefined) => invoke<any>("device_find_connect_port", { ip, guid }),
    wirelessConnect: (ip: string, port: number, onProgress?: Callback, waitSecs?: number | null) =>
      withProgress(`${ip}:${port}`, onProgress, () =>
        invoke<any>("device_wireless_connect", { ip, port, waitSecs: waitSecs ?? null }),
      ),
    lanScan: () => invoke<any>("lan_scan"),
    networkInfo: () => invoke<any>("network_info"),
    surveyScan: (ranges?: string[] | null) =>
      invoke<any>("survey_scan", { ranges: ranges && ranges.length > 0 ? ranges : null }),
    props: (serial: string) => invoke<any>("device_props", { serial }),
    fetchApk: (release: ReleaseRecord) =>
      invoke<string>("apk_fetch", {
        url: release.url,
        sha256: release.sha256,
        size: release.size_bytes,
        version: release.version_name ?? String(release.version_code),
      }),
    provisionBatch: (jobs: unknown[], concurrency: number, onStep: Callback, onProgress?: Callback) =>
      tracker.track(() =>
        withEvents(
          listen,
          [
            ["provision://step", onStep],
            ["provision://progress", onProgress],
          ],
          () => invoke<any>("provision_batch", { jobs, concurrency }),
        ),
      ),
    openSettings: (serial: string) => invoke<any>("device_open_settings", { serial }),
    retryDeviceOwner: (serial: string, onStep: Callback, onProgress?: Callback) => {
      const mine = (cb: Callback | undefined) =>
        cb &&
        ((payload: unknown) => {
          if ((payload as WithSerial | null)?.serial === serial) cb(payload);
        });
      return tracker.track(() =>
        withEvents(
          listen,
          [
            ["provision://step", mine(onStep)],
            ["provision://progress", mine(onProgress)],
          ],
          () => invoke<any>("device_owner_retry", { serial }),
        ),
      );
    },
    overview: (serial: string) => invoke<any>("device_overview", { serial }),
    setLauncher: (serial: string, on: boolean) => tracker.track(() => invoke<any>("launcher_set", { serial, on })),
    installApp: (serial: string, apkPath: string, release: ReleaseRecord) =>
      tracker.track(() =>
        invoke<any>("app_install", { serial, apkPath, sha256: release.sha256, versionCode: release.version_code }),
      ),
    uninstallApp: (serial: string) => tracker.track(() => invoke<any>("app_uninstall", { serial })),
    remoteKey: (serial: string, key: string) => invoke<any>("remote_key", { serial, key }),
    remoteText: (serial: string, text: string) => invoke<any>("remote_text", { serial, text }),
    control: (serial: string, action: string) => invoke<any>("device_control", { serial, action }),
    screenshot: (serial: string) => invoke<any>("device_screenshot", { serial }),
    details: (serial: string) => invoke<any>("device_details", { serial }),
    batch: (serials: string[], action: unknown, concurrency: number, onOutcome: Callback) =>
      tracker.track(() =>
        withEvents(
          listen,
          [["workspace://action", (payload) => onOutcome((payload as { outcome?: unknown } | null)?.outcome)]],
          () => invoke<any>("workspace_batch", { serials, action, concurrency }),
        ),
      ),
  };
  return bridge;
}

export type BackendBridge = ReturnType<typeof createBackendBridge>;

export const backendBridge: BackendBridge = createBackendBridge();
