// The console's record as far as the frame uses it. The console views extend it.
import type { DeviceEntry } from "../bridge/types";

export interface WorkspaceState {
  devices: DeviceEntry[];
}

export type WorkspaceAction = { type: "reset" } | { type: "devicesListed"; devices: DeviceEntry[] };

export const initialWorkspaceState: WorkspaceState = { devices: [] };

export function workspaceReducer(state: WorkspaceState, action: WorkspaceAction): WorkspaceState {
  switch (action.type) {
    case "reset":
      return initialWorkspaceState;
    case "devicesListed": {
      const listed = new Map(state.devices.map((d) => [d.serial, d]));
      for (const device of action.devices) listed.set(device.serial, device);
      return { ...state, devices: [...listed.values()] };
    }
    default:
      return state;
  }
}
