// The records that cross the bridge, typed once for the views, the bridge and
// the fake shell. Key names are exactly the backend's: most are camelCase, a
// few records (step records, survey rows) carry snake_case keys.

/** One TV as adb's device list reports it. */
export interface DeviceEntry {
  serial: string;
  transport: "usb" | "tcp";
  state: "device" | "unauthorized" | "offline" | "unknown";
  model?: string;
}

export type OutcomeStatus = "ok" | "warn" | "fail" | "skipped";

/** The result of one action on one TV. */
export interface ActionOutcome {
  serial: string;
  status: OutcomeStatus;
  code?: string;
  detail?: string;
}

export interface PlatformInfo {
  platform: string;
  usb: boolean;
  phoneUsb: boolean;
  adbReady: boolean;
}

export interface AppVersion {
  versionName: string;
  versionCode: number;
}

export interface NetworkInfo {
  ip: string | null;
  interface: string | null;
  range: string | null;
}

/** Where the session record is kept; `reason` says why it is not persistent. */
export interface SecureStatus {
  persistent: boolean;
  backend: string;
  reason: string | null;
}

/** The current release of the launcher app as the server lists it (url made absolute). */
export interface ReleaseRecord {
  version_code: number;
  version_name?: string | null;
  channel?: string;
  url: string;
  sha256: string;
  size_bytes: number;
}

export interface DeviceProps {
  serial: string;
  model: string;
  manufacturer: string;
  androidVersion: string;
  sdk: number;
}

export const PIPELINE_STEP_IDS = ["props", "precheck", "install", "device_owner", "grant", "launch", "verify"] as const;
export type PipelineStepId = (typeof PIPELINE_STEP_IDS)[number];

/** One finished step of the provisioning pipeline (or the wizard's own "register" record). */
export interface StepRecord {
  id: string;
  status: OutcomeStatus;
  code?: string;
  detail?: string;
  duration_ms: number;
  command?: string;
  timeout_secs?: number;
  accounts?: { before: number; types: string[] };
}

/** One provisioning order of a batch. */
export interface ProvisionJob {
  serial: string;
  roomId: string;
  roomNumber: string;
  activationCode: string | null;
  installId: string | null;
  apkPath: string;
  apkVersionCode: number;
}

export interface ProvisionResult {
  serial: string;
  props: DeviceProps | null;
  steps: StepRecord[];
  ok: boolean;
}

/** "provision://progress": the adb command about to run. */
export interface ProvisionProgressEvent {
  serial: string;
  step: string;
  command: string;
}

/** "provision://step": one finished step. */
export interface ProvisionStepEvent {
  serial: string;
  step: StepRecord;
}

export const CONNECT_STAGES = [
  "tcpip",
  "port_wait",
  "connecting",
  "auth_pending",
  "usb_permission",
  "read_ip",
] as const;
export type ConnectStage = (typeof CONNECT_STAGES)[number];

/** "device://connect-progress". */
export interface ConnectProgressEvent {
  target: string;
  stage: ConnectStage;
  waitSecs: number;
}

export interface PairAnswer {
  guid: string | null;
}

export const SURVEY_STATUS_CODES = [
  "ready",
  "needs_debug_auth",
  "needs_pairing_code",
  "dev_mode_off",
  "has_google_account",
  "installed",
  "unsupported",
] as const;
export type SurveyStatus = (typeof SURVEY_STATUS_CODES)[number];

/** One TV the network survey found; every key but ip, os and status may be absent. */
export interface SurveyRow {
  ip: string;
  mac?: string;
  name?: string;
  brand?: string;
  model?: string;
  android_version?: string;
  os: "android" | "tizen" | "webos" | "other";
  status: SurveyStatus;
  our_app_version?: string;
  device_owner?: boolean;
  notes?: string;
}

export interface DeviceOverview {
  serial: string;
  name: string;
  model: string;
  androidVersion: string;
  sdk: number;
  ip: string | null;
  installed: { versionName: string | null; versionCode: number } | null;
  launcher: { current: string | null; isOurs: boolean; recorded: string | null; deviceOwner: boolean };
}

export interface DeviceDetails {
  name: string;
  manufacturer: string;
  model: string;
  androidVersion: string;
  sdk: number;
  storageFreeBytes: number | null;
  storageTotalBytes: number | null;
  ip: string | null;
  mac: string | null;
}

export type ControlAction = "reboot" | "open_app" | "force_stop" | "clear_cache";

export const REMOTE_KEYS = [
  "up",
  "down",
  "left",
  "right",
  "ok",
  "back",
  "home",
  "menu",
  "volume_up",
  "volume_down",
  "mute",
  "power",
  "channel_up",
  "channel_down",
] as const;
export type RemoteKey = (typeof REMOTE_KEYS)[number];

/** The action of a workspace batch. */
export type BatchAction =
  | { type: "install"; apkPath: string; sha256: string; versionCode: number }
  | { type: "uninstall" }
  | { type: "launcher_on" }
  | { type: "launcher_off" };

/** "workspace://action": one TV of a running batch has finished; `batchId` names the call. */
export interface WorkspaceActionEvent {
  outcome: ActionOutcome;
  batchId?: string;
}

/** The answer of every command the front end invokes, by command name. */
export interface CommandAnswers {
  platform_info: PlatformInfo;
  app_version: AppVersion;
  network_info: NetworkInfo;
  secure_get: string | null;
  secure_set: null;
  secure_clear: null;
  secure_status: SecureStatus;
  ensure_adb: null;
  device_list: DeviceEntry[];
  device_connect: DeviceEntry;
  device_pair: PairAnswer;
  device_find_connect_port: number | null;
  device_wireless_connect: DeviceEntry;
  lan_scan: string[];
  survey_scan: SurveyRow[];
  device_props: DeviceProps;
  apk_fetch: string;
  provision_batch: ProvisionResult[];
  device_open_settings: ActionOutcome;
  device_owner_retry: ProvisionResult;
  device_overview: DeviceOverview;
  launcher_set: ActionOutcome;
  app_install: ActionOutcome;
  app_uninstall: ActionOutcome;
  remote_key: ActionOutcome;
  remote_text: ActionOutcome;
  device_control: ActionOutcome;
  device_screenshot: string;
  device_details: DeviceDetails;
  workspace_batch: ActionOutcome[];
  report_save: string;
}

export type CommandName = keyof CommandAnswers;

/** The payload of every event the front end listens to, by event name. */
export interface EventPayloads {
  "device://connect-progress": ConnectProgressEvent;
  "provision://progress": ProvisionProgressEvent;
  "provision://step": ProvisionStepEvent;
  "workspace://action": WorkspaceActionEvent;
}
