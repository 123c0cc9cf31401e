// The wizard's one record, every action that changes it, and the rules for
// moving forward and back. Pure: the views only read it and dispatch.
import type { AppEntry, MeAnswer, Property, Room } from "../api/client";
import type { DeviceEntry, DeviceProps, ReleaseRecord, StepRecord } from "../bridge/types";

export const STEP_IDS = [
  "login",
  "hotel",
  "survey",
  "connect",
  "release",
  "rooms",
  "install",
  "apps",
  "report",
] as const;
export type StepId = (typeof STEP_IDS)[number];

export interface DeviceRun {
  steps: StepRecord[];
  props: DeviceProps | null;
  deviceId: string | null;
  provisionId: string | null;
  pairingCode: string | null;
  done: boolean;
  ok: boolean;
  /** The room the TV was installed in, kept from the start of the run. */
  roomId: string | null;
  roomNumber: string;
  /** Whether the last provisioning report reached the server; null before any was sent. */
  reportSent: boolean | null;
}

export type AppsQueueError = "notAvailable" | "queueFailed";

/** A run recovered from the journal at sign-in, shown on the report step. */
export interface RecoveredRun {
  release: Pick<ReleaseRecord, "version_code" | "version_name">;
  /** The TVs the interruption cut off, in run order. */
  interrupted: string[];
}

export interface AppsQueueState {
  status: "idle" | "sending" | "done" | "failed";
  /** Why the queue failed, as the key of its text, so the text follows the language shown. */
  error: AppsQueueError | null;
  byDevice: Record<string, string[]>;
}

export interface WizardState {
  step: StepId;
  me: MeAnswer | null;
  property: Property | null;
  rooms: Room[];
  devices: DeviceEntry[];
  release: ReleaseRecord | null;
  apkPath: string | null;
  assignments: Record<string, string>;
  /** serial → run, in the order the run started them. */
  runs: Record<string, DeviceRun>;
  installing: boolean;
  apps: AppEntry[] | null;
  selectedApps: string[];
  installNow: boolean;
  appsQueue: AppsQueueState;
  recovered: RecoveredRun | null;
}

export type WizardAction =
  | { type: "loggedIn"; me: MeAnswer }
  | { type: "logout" }
  | { type: "selectProperty"; property: Property; rooms: Room[] }
  | { type: "addDevice"; device: DeviceEntry }
  | { type: "removeDevice"; serial: string }
  | { type: "selectRelease"; release: ReleaseRecord }
  | { type: "apkReady"; path: string }
  | { type: "assignRoom"; serial: string; roomId: string | null }
  | { type: "installStarted"; serials: string[] }
  | { type: "stepResult"; serial: string; step: StepRecord }
  | {
      type: "deviceDone";
      serial: string;
      ok: boolean;
      props: DeviceProps | null;
      deviceId: string | null;
      pairingCode: string | null;
      provisionId?: string | null;
    }
  | { type: "retryResult"; serial: string; steps: StepRecord[] }
  | { type: "reportResult"; serial: string; sent: boolean }
  | { type: "installFinished" }
  | { type: "runRecovered"; property: Property; runs: Record<string, DeviceRun>; recovered: RecoveredRun }
  | { type: "appsLoaded"; apps: AppEntry[] }
  | { type: "toggleApp"; pkg: string }
  | { type: "selectAllApps"; on: boolean }
  | { type: "setInstallNow"; on: boolean }
  | { type: "appsSending" }
  | { type: "appsQueued"; byDevice: Record<string, string[]> }
  | { type: "appsFailed"; error: AppsQueueError }
  | { type: "pickFromSurvey"; devices: DeviceEntry[] }
  | { type: "preselectDevices"; devices: DeviceEntry[] }
  | { type: "openSurvey" }
  | { type: "next" }
  | { type: "back" };

const IDLE_QUEUE: AppsQueueState = { status: "idle", error: null, byDevice: {} };

export const initialWizardState: WizardState = {
  step: "login",
  me: null,
  property: null,
  rooms: [],
  devices: [],
  release: null,
  apkPath: null,
  assignments: {},
  runs: {},
  installing: false,
  apps: null,
  selectedApps: [],
  installNow: false,
  appsQueue: IDLE_QUEUE,
  recovered: null,
};

export function freshRun(): DeviceRun {
  return {
    steps: [],
    props: null,
    deviceId: null,
    provisionId: null,
    pairingCode: null,
    done: false,
    ok: false,
    roomId: null,
    roomNumber: "",
    reportSent: null,
  };
}

/** The TVs that count: entries adb reports in state "device", in list order. */
export function connectedDevices(state: Pick<WizardState, "devices">): DeviceEntry[] {
  return state.devices.filter((device) => device.state === "device");
}

export const hasRuns = (state: Pick<WizardState, "runs">) => Object.keys(state.runs).length > 0;

/** The server device ids of the runs that ended ok, in run order. */
export function successfulDeviceIds(state: Pick<WizardState, "runs">): string[] {
  return Object.values(state.runs)
    .filter((run) => run.ok && run.deviceId)
    .map((run) => run.deviceId as string);
}

const indexOf = (step: StepId) => STEP_IDS.indexOf(step);
const queueFrozen = (state: WizardState) => state.appsQueue.status === "sending" || state.appsQueue.status === "done";
/**
 * TVs join the run only up to the rooms step, never while installing and never
 * once a run exists: a TV added then would take no part in it ("Install more
 * TVs" starts a record for it).
 */
export const devicesOpen = (state: WizardState) =>
  !state.installing && !hasRuns(state) && indexOf(state.step) <= indexOf("rooms");

export function canGoNext(state: WizardState): boolean {
  switch (state.step) {
    case "login":
      return state.me !== null;
    case "hotel":
      return state.property !== null;
    case "survey":
      return true;
    case "connect":
      return connectedDevices(state).length > 0;
    case "release":
      return state.release !== null;
    case "rooms": {
      const connected = connectedDevices(state);
      return connected.length > 0 && connected.every((device) => state.assignments[device.serial] !== undefined);
    }
    case "install": {
      const runs = Object.values(state.runs);
      return !state.installing && runs.length > 0 && runs.every((run) => run.done);
    }
    case "apps": {
      if (state.appsQueue.status === "sending") return false;
      if (state.selectedApps.length === 0 || successfulDeviceIds(state).length === 0) return true;
      return state.appsQueue.status === "done" || state.appsQueue.status === "failed";
    }
    case "report":
      return false;
  }
}

export function canGoBack(state: WizardState): boolean {
  if (state.installing || state.step === "report" || indexOf(state.step) <= indexOf("hotel")) return false;
  return !(state.step === "apps" && state.appsQueue.status === "done");
}

function withRun(state: WizardState, serial: string, change: (run: DeviceRun) => DeviceRun): WizardState {
  return { ...state, runs: { ...state.runs, [serial]: change(state.runs[serial] ?? freshRun()) } };
}

function replaceSteps(steps: StepRecord[], fresh: StepRecord[]): StepRecord[] {
  const ids = new Set(fresh.map((step) => step.id));
  return [...steps.filter((step) => !ids.has(step.id)), ...fresh];
}

export function wizardReducer(state: WizardState, action: WizardAction): WizardState {
  switch (action.type) {
    case "loggedIn":
      return { ...initialWizardState, me: action.me, step: "hotel" };
    case "logout":
      return initialWizardState;
    case "selectProperty": {
      if (state.property?.id === action.property.id)
        return { ...state, property: action.property, rooms: action.rooms };
      // Once TVs were registered in a property, the run stays in it until a fresh record.
      if (hasRuns(state)) return state;
      return {
        ...state,
        property: action.property,
        rooms: action.rooms,
        assignments: {},
        apps: null,
        selectedApps: [],
        release: null,
        apkPath: null,
      };
    }
    case "addDevice":
      if (!devicesOpen(state)) return state;
      return { ...state, devices: [...state.devices.filter((d) => d.serial !== action.device.serial), action.device] };
    case "removeDevice": {
      const { [action.serial]: _dropped, ...assignments } = state.assignments;
      void _dropped;
      return { ...state, devices: state.devices.filter((d) => d.serial !== action.serial), assignments };
    }
    case "selectRelease":
      return {
        ...state,
        release: action.release,
        apkPath: state.release?.sha256 === action.release.sha256 ? state.apkPath : null,
      };
    case "apkReady":
      return { ...state, apkPath: action.path };
    case "assignRoom": {
      if (action.roomId === null) {
        const { [action.serial]: _dropped, ...assignments } = state.assignments;
        void _dropped;
        return { ...state, assignments };
      }
      const room = state.rooms.find((r) => r.id === action.roomId);
      if (!room || !room.installable) return state;
      const assignments = Object.fromEntries(
        Object.entries(state.assignments).filter(([, roomId]) => roomId !== action.roomId),
      );
      return { ...state, assignments: { ...assignments, [action.serial]: action.roomId } };
    }
    case "installStarted": {
      const runs: Record<string, DeviceRun> = {};
      for (const serial of action.serials) {
        const roomId = state.assignments[serial] ?? null;
        runs[serial] = { ...freshRun(), roomId, roomNumber: state.rooms.find((r) => r.id === roomId)?.number ?? "" };
      }
      return { ...state, runs, installing: true, appsQueue: IDLE_QUEUE };
    }
    case "stepResult":
      return withRun(state, action.serial, (run) => ({ ...run, steps: replaceSteps(run.steps, [action.step]) }));
    case "deviceDone":
      return withRun(state, action.serial, (run) => ({
        ...run,
        done: true,
        ok: action.ok,
        props: action.props,
        deviceId: action.deviceId,
        pairingCode: action.pairingCode,
        provisionId: action.provisionId ?? null,
      }));
    case "retryResult": {
      if (!state.runs[action.serial]?.done) return state;
      return withRun(state, action.serial, (run) => {
        const steps = replaceSteps(run.steps, action.steps);
        return { ...run, steps, ok: !steps.some((step) => step.status === "fail") };
      });
    }
    case "reportResult":
      if (!state.runs[action.serial]) return state;
      return withRun(state, action.serial, (run) => ({ ...run, reportSent: action.sent }));
    case "installFinished":
      return { ...state, installing: false };
    case "runRecovered":
      // Shown in place of whatever the wizard held; "Install more TVs" starts afresh.
      if (state.installing) return state;
      return {
        ...initialWizardState,
        me: state.me,
        step: "report",
        property: action.property,
        runs: action.runs,
        recovered: action.recovered,
      };
    case "appsLoaded":
      return { ...state, apps: action.apps, selectedApps: action.apps.map((app) => app.package) };
    case "toggleApp":
      if (queueFrozen(state)) return state;
      return {
        ...state,
        selectedApps: state.selectedApps.includes(action.pkg)
          ? state.selectedApps.filter((pkg) => pkg !== action.pkg)
          : [...state.selectedApps, action.pkg],
      };
    case "selectAllApps":
      if (queueFrozen(state)) return state;
      return { ...state, selectedApps: action.on ? (state.apps ?? []).map((app) => app.package) : [] };
    case "setInstallNow":
      if (queueFrozen(state)) return state;
      return { ...state, installNow: action.on };
    case "appsSending":
      return { ...state, appsQueue: { status: "sending", error: null, byDevice: {} } };
    case "appsQueued":
      return { ...state, appsQueue: { status: "done", error: null, byDevice: action.byDevice } };
    case "appsFailed":
      return { ...state, appsQueue: { status: "failed", error: action.error, byDevice: {} } };
    case "pickFromSurvey": {
      if (!devicesOpen({ ...state, step: "connect" })) return state;
      const picked = new Set(action.devices.map((d) => d.serial));
      return {
        ...state,
        devices: [...state.devices.filter((d) => !picked.has(d.serial)), ...action.devices],
        step: "connect",
      };
    }
    case "preselectDevices": {
      if (!devicesOpen(state)) return state;
      const listed = new Set(state.devices.map((d) => d.serial));
      const added = action.devices.filter((d) => d.state === "device" && !listed.has(d.serial));
      return added.length ? { ...state, devices: [...state.devices, ...added] } : state;
    }
    case "openSurvey":
      if (!state.property || state.installing || state.step === "report") return state;
      return { ...state, step: "survey" };
    case "next":
      return canGoNext(state) ? { ...state, step: STEP_IDS[indexOf(state.step) + 1] } : state;
    case "back":
      return canGoBack(state) ? { ...state, step: STEP_IDS[indexOf(state.step) - 1] } : state;
  }
}
