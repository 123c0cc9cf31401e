// Named wrappers of the backend commands the views use.
import { invoke as shellInvoke, listen as shellListen, type Invoke, type Listen, type Unlisten } from "./ipc";
import type { EventHandler } from "./shell/event";
import { OperationTracker, operationTracker } from "./tracker";
import type {
  BatchAction,
  CallArgs,
  CommandName,
  ConnectProgressEvent,
  ControlAction,
  EventName,
  ProvisionJob,
  ProvisionProgressEvent,
  ProvisionStepEvent,
  ReleaseRecord,
  RemoteKey,
  ActionOutcome,
} from "./types";

export type { ReleaseRecord };

type Callback<T> = (payload: T) => void;
type Subscribe = () => Promise<Unlisten>;

/** Runs one command with its event subscriptions; an entry left undefined subscribes to nothing. */
async function withEvents<T>(subscriptions: Array<Subscribe | undefined>, run: () => Promise<T>): Promise<T> {
  const unlistens: Unlisten[] = [];
  try {
    for (const subscribe of subscriptions) if (subscribe) unlistens.push(await subscribe());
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

export function createBackendBridge(
  invoke: Invoke = shellInvoke,
  listen: Listen = shellListen,
  tracker: OperationTracker = operationTracker,
) {
  /** One command, its arguments and answer typed by name. */
  const call = <C extends CommandName>(cmd: C, ...args: CallArgs<C>) => invoke(cmd, ...args);

  /** A subscription to one event, or none without a handler. */
  const on = <E extends EventName>(event: E, handler: EventHandler<E> | undefined): Subscribe | undefined =>
    handler && (() => listen(event, handler));

  const withProgress = <T>(
    target: string,
    onProgress: Callback<ConnectProgressEvent> | undefined,
    run: () => Promise<T>,
  ) =>
    withEvents(
      [
        on(
          "device://connect-progress",
          onProgress &&
            ((payload) => {
              if (payload?.target === target) onProgress(payload);
            }),
        ),
      ],
      run,
    );

  const bridge = {
    platformInfo: () => call("platform_info"),
    ensureAdb: () => call("ensure_adb"),
    list: () => call("device_list"),
    connect: (ip: string, port?: number, onProgress?: Callback<ConnectProgressEvent>, waitSecs?: number | null) => {
      const p = port ?? 5555;
      return withProgress(`${ip}:${p}`, onProgress, () =>
        call("device_connect", { ip, port: p, waitSecs: waitSecs ?? null }),
      );
    },
    pair: (ip: string, port: number, code: string) => call("device_pair", { ip, port, code }),
    findConnectPort: (ip: string, guid: string | null | undefined) => call("device_find_connect_port", { ip, guid }),
    wirelessConnect: (
      ip: string,
      port: number,
      onProgress?: Callback<ConnectProgressEvent>,
      waitSecs?: number | null,
    ) =>
      withProgress(`${ip}:${port}`, onProgress, () =>
        call("device_wireless_connect", { ip, port, waitSecs: waitSecs ?? null }),
      ),
    lanScan: () => call("lan_scan"),
    networkInfo: () => call("network_info"),
    surveyScan: (ranges?: string[] | null) =>
      call("survey_scan", { ranges: ranges && ranges.length > 0 ? ranges : null }),
    props: (serial: string) => call("device_props", { serial }),
    fetchApk: (release: ReleaseRecord) =>
      call("apk_fetch", {
        url: release.url,
        sha256: release.sha256,
        size: release.size_bytes,
        version: release.version_name ?? String(release.version_code),
      }),
    provisionBatch: (
      jobs: ProvisionJob[],
      concurrency: number,
      onStep: Callback<ProvisionStepEvent>,
      onProgress?: Callback<ProvisionProgressEvent>,
    ) =>
      tracker.track(() =>
        withEvents([on("provision://step", onStep), on("provision://progress", onProgress)], () =>
          call("provision_batch", { jobs, concurrency }),
        ),
      ),
    openSettings: (serial: string) => call("device_open_settings", { serial }),
    retryDeviceOwner: (
      serial: string,
      onStep: Callback<ProvisionStepEvent>,
      onProgress?: Callback<ProvisionProgressEvent>,
    ) => {
      const mine = <T extends { serial: string }>(cb: Callback<T> | undefined) =>
        cb &&
        ((payload: T) => {
          if (payload?.serial === serial) cb(payload);
        });
      return tracker.track(() =>
        withEvents([on("provision://step", mine(onStep)), on("provision://progress", mine(onProgress))], () =>
          call("device_owner_retry", { serial }),
        ),
      );
    },
    overview: (serial: string) => call("device_overview", { serial }),
    setLauncher: (serial: string, on: boolean) => tracker.track(() => call("launcher_set", { serial, on })),
    installApp: (serial: string, apkPath: string, release: ReleaseRecord) =>
      tracker.track(() =>
        call("app_install", { serial, apkPath, sha256: release.sha256, versionCode: release.version_code }),
      ),
    uninstallApp: (serial: string) => tracker.track(() => call("app_uninstall", { serial })),
    remoteKey: (serial: string, key: RemoteKey) => call("remote_key", { serial, key }),
    remoteText: (serial: string, text: string) => call("remote_text", { serial, text }),
    control: (serial: string, action: ControlAction) => call("device_control", { serial, action }),
    screenshot: (serial: string) => call("device_screenshot", { serial }),
    details: (serial: string) => call("device_details", { serial }),
    /** Writes a CSV file into the Downloads folder; answers the path actually written. */
    saveReport: (fileName: string, contents: string) => call("report_save", { fileName, contents }),
    /** Every call names itself, and takes only the outcomes of events that carry its own name. */
    batch: (serials: string[], action: BatchAction, concurrency: number, onOutcome: Callback<ActionOutcome>) => {
      const batchId = crypto.randomUUID();
      return tracker.track(() =>
        withEvents(
          [
            on("workspace://action", (event) => {
              if (event?.batchId === batchId && event.outcome) onOutcome(event.outcome);
            }),
          ],
          () => call("workspace_batch", { serials, action, concurrency, batchId }),
        ),
      );
    },
  };
  return bridge;
}

export type BackendBridge = ReturnType<typeof createBackendBridge>;

export const backendBridge: BackendBridge = createBackendBridge();
