// The console's state, owned by the application frame so it survives every
// switch between console and wizard: the tab, the install mode, the known TVs,
// the active TV and the selection for multi-TV actions.
import type { ActionOutcome, DeviceEntry } from "../bridge/types";

export const TAB_IDS = ["tv", "install", "remote", "control", "history"] as const;
export type TabId = (typeof TAB_IDS)[number];
export type InstallMode = "single" | "multi";

/** A TV's part in the console's batch: still waiting, or its outcome. */
export type BatchResult = "pending" | ActionOutcome;

/**
 * The console's batch belongs to the page, not to the install tab: leaving the
 * tab and coming back shows the same batch, and no second one can start beside it.
 */
export interface ConsoleBatch {
  running: boolean;
  results: Record<string, BatchResult>;
}

export interface WorkspaceState {
  tab: TabId;
  mode: InstallMode;
  devices: DeviceEntry[];
  active: string | null;
  selected: string[];
  batch: ConsoleBatch;
}

export type WorkspaceAction =
  | { type: "tab"; tab: TabId }
  | { type: "mode"; mode: InstallMode }
  | { type: "deviceConnected"; device: DeviceEntry }
  | { type: "devicesListed"; devices: DeviceEntry[] }
  | { type: "deviceRemoved"; serial: string }
  | { type: "activate"; serial: string }
  | { type: "toggleSelected"; serial: string }
  | { type: "selectAll"; on: boolean }
  | { type: "batchStarted"; serials: string[] }
  | { type: "batchOutcome"; outcome: ActionOutcome }
  | { type: "batchFinished" }
  | { type: "reset" };

export const initialWorkspaceState: WorkspaceState = {
  tab: "tv",
  mode: "single",
  devices: [],
  active: null,
  selected: [],
  batch: { running: false, results: {} },
};

export const isUsable = (device: DeviceEntry) => device.state === "device";

export function usableSerials(devices: readonly DeviceEntry[]): string[] {
  return devices.filter(isUsable).map((device) => device.serial);
}

/** After the list changed: the active TV stays while listed, else the first usable one; the selection keeps listed TVs. */
function normalise(state: WorkspaceState, devices: DeviceEntry[]): WorkspaceState {
  const listed = new Set(devices.map((device) => device.serial));
  const active =
    state.active !== null && listed.has(state.active) ? state.active : (devices.find(isUsable)?.serial ?? null);
  return { ...state, devices, active, selected: state.selected.filter((serial) => listed.has(serial)) };
}

const hasUsable = (state: WorkspaceState, serial: string) =>
  state.devices.some((d) => d.serial === serial && isUsable(d));

export function workspaceReducer(state: WorkspaceState, action: WorkspaceAction): WorkspaceState {
  switch (action.type) {
    case "tab":
      return state.tab === action.tab ? state : { ...state, tab: action.tab };
    case "mode": {
      const selected =
        action.mode === "multi" && state.selected.length === 0 && state.active !== null
          ? [state.active]
          : state.selected;
      return { ...state, mode: action.mode, selected };
    }
    case "deviceConnected": {
      const before = state.active;
      const next = normalise(state, [...state.devices.filter((d) => d.serial !== action.device.serial), action.device]);
      return before === null && isUsable(action.device) ? { ...next, active: action.device.serial } : next;
    }
    case "devicesListed": {
      const listed = new Map(action.devices.map((device) => [device.serial, device]));
      const known = new Set(state.devices.map((device) => device.serial));
      const merged = state.devices.map((device) => listed.get(device.serial) ?? device);
      const added = action.devices.filter(
        (device, index) =>
          !known.has(device.serial) && action.devices.findIndex((d) => d.serial === device.serial) === index,
      );
      return normalise(state, [...merged, ...added]);
    }
    case "deviceRemoved":
      return normalise(
        state,
        state.devices.filter((device) => device.serial !== action.serial),
      );
    case "activate":
      return hasUsable(state, action.serial) ? { ...state, active: action.serial } : state;
    case "toggleSelected": {
      if (!hasUsable(state, action.serial)) return state;
      const selected = state.selected.includes(action.serial)
        ? state.selected.filter((serial) => serial !== action.serial)
        : [...state.selected, action.serial];
      return { ...state, selected };
    }
    case "selectAll":
      return { ...state, selected: action.on ? usableSerials(state.devices) : [] };
    case "batchStarted":
      if (state.batch.running || action.serials.length === 0) return state;
      return {
        ...state,
        batch: {
          running: true,
          results: Object.fromEntries(action.serials.map((serial) => [serial, "pending" as const])),
        },
      };
    case "batchOutcome": {
      const { results } = state.batch;
      if (!Object.prototype.hasOwnProperty.call(results, action.outcome.serial)) return state;
      return { ...state, batch: { ...state.batch, results: { ...results, [action.outcome.serial]: action.outcome } } };
    }
    case "batchFinished":
      return state.batch.running ? { ...state, batch: { ...state.batch, running: false } } : state;
    case "reset":
      return initialWorkspaceState;
    default:
      return state;
  }
}
