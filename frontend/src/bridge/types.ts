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

/** The provisioning steps a TV's card, the install journal and the report show, in their order. */
export const PROVISION_STEP_IDS = [...PIPELINE_STEP_IDS, "register"] as const;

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

/** device_precheck: what stands in the way of making the launcher the device owner. */
export interface PrecheckReport {
  alreadyOwner: boolean;
  otherOwner: string | null;
  accounts: number;
  accountTypes: string[];
  extraUsers: number;
  appInstalledVersion: string | null;
}

/** The arguments of a command that takes none. */
export type NoArgs = Record<string, never>;

/**
 * The arguments of every command, by command name, as the backend reads them:
 * a key it may go without is optional, and null stands for absent.
 */
export interface CommandArgs {
  platform_info: NoArgs;
  app_version: NoArgs;
  network_info: NoArgs;
  secure_get: NoArgs;
  secure_set: { value: string };
  secure_clear: NoArgs;
  secure_status: NoArgs;
  ensure_adb: NoArgs;
  device_list: NoArgs;
  device_connect: { ip: string; port: number; waitSecs?: number | null };
  device_pair: { ip: string; port: number; code: string };
  device_find_connect_port: { ip: string; guid?: string | null };
  device_wireless_connect: { ip: string; port: number; waitSecs?: number | null };
  device_usb_connect: { waitSecs?: number | null };
  lan_scan: NoArgs;
  survey_scan: { ranges?: string[] | null };
  device_props: { serial: string };
  device_precheck: { serial: string };
  apk_fetch: { url: string; sha256: string; size: number; version: string };
  provision_batch: { jobs: ProvisionJob[]; concurrency: number };
  device_open_settings: { serial: string };
  device_owner_retry: { serial: string };
  device_overview: { serial: string };
  launcher_set: { serial: string; on: boolean };
  app_install: { serial: string; apkPath: string; sha256: string; versionCode: number };
  app_uninstall: { serial: string };
  remote_key: { serial: string; key: RemoteKey };
  remote_text: { serial: string; text: string };
  device_control: { serial: string; action: ControlAction };
  device_screenshot: { serial: string };
  device_details: { serial: string };
  /** The page names every batch call, and takes only the events that carry its name. */
  workspace_batch: { serials: string[]; action: BatchAction; concurrency: number; batchId: string };
  report_save: { fileName: string; contents: string };
  self_update_download: { url: string; sha256: string; sizeBytes: number };
  self_update_install: { sha256: string; sizeBytes: number };
  self_update_cleanup: NoArgs;
  event_listen: { event: EventName };
  event_unlisten: { event: EventName; id: number };
}

/**
 * The answer of every command, by command name. The last two are the bridge's
 * own, the event subscriptions; `never` marks a command this platform refuses
 * ("unsupported").
 */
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
  device_usb_connect: never;
  lan_scan: string[];
  survey_scan: SurveyRow[];
  device_props: DeviceProps;
  device_precheck: PrecheckReport;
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
  self_update_download: never;
  self_update_install: never;
  self_update_cleanup: null;
  event_listen: number;
  event_unlisten: null;
}

export type CommandName = keyof CommandAnswers;

/** The arguments after a command's name: optional where the command needs no key, else required. */
export type CallArgs<C extends CommandName> = NoArgs extends CommandArgs[C]
  ? [args?: CommandArgs[C]]
  : [args: CommandArgs[C]];

/** The payload of every event the front end listens to, by event name. */
export interface EventPayloads {
  "device://connect-progress": ConnectProgressEvent;
  "provision://progress": ProvisionProgressEvent;
  "provision://step": ProvisionStepEvent;
  "workspace://action": WorkspaceActionEvent;
}

export type EventName = keyof EventPayloads;

// The names at run time, to hold them to the backend's lists. Written as
// objects, so a name missing from or extra to its table does not compile.
const COMMANDS = {
  platform_info: true,
  app_version: true,
  network_info: true,
  secure_get: true,
  secure_set: true,
  secure_clear: true,
  secure_status: true,
  ensure_adb: true,
  device_list: true,
  device_connect: true,
  device_pair: true,
  device_find_connect_port: true,
  device_wireless_connect: true,
  device_usb_connect: true,
  lan_scan: true,
  survey_scan: true,
  device_props: true,
  device_precheck: true,
  apk_fetch: true,
  provision_batch: true,
  device_open_settings: true,
  device_owner_retry: true,
  device_overview: true,
  launcher_set: true,
  app_install: true,
  app_uninstall: true,
  remote_key: true,
  remote_text: true,
  device_control: true,
  device_screenshot: true,
  device_details: true,
  workspace_batch: true,
  report_save: true,
  self_update_download: true,
  self_update_install: true,
  self_update_cleanup: true,
  event_listen: true,
  event_unlisten: true,
} satisfies Record<CommandName, true>;
export const COMMAND_NAMES = Object.keys(COMMANDS) as CommandName[];

const EVENTS = {
  "device://connect-progress": true,
  "provision://progress": true,
  "provision://step": true,
  "workspace://action": true,
} satisfies Record<EventName, true>;
export const EVENT_NAMES = Object.keys(EVENTS) as EventName[];
