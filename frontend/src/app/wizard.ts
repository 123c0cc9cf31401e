// The wizard's record as far as the frame uses it. The step views extend it.
import type { MeAnswer, Property } from "../api/client";
import type { DeviceEntry } from "../bridge/types";

export const STEP_IDS = ["login", "hotel", "survey", "connect", "release", "rooms", "install", "apps", "report"] as const;
export type StepId = (typeof STEP_IDS)[number];


export interface WizardState {
  step: StepId;
  me: MeAnswer | null;
  property: Property | null;
  devices: DeviceEntry[];
  installing: boolean;
}

export type WizardAction =
  | { type: "loggedIn"; me: MeAnswer }
  | { type: "logout" }
  | { type: "openSurvey" }
  | { type: "preselectDevices"; devices: DeviceEntry[] };

export const initialWizardState: WizardState = {
  step: "login",
  me: null,
  property: null,
  devices: [],
  installing: false,
};

export function wizardReducer(state: WizardState, action: WizardAction): WizardState {
  switch (action.type) {
    case "loggedIn":
      return { ...initialWizardState, me: action.me, step: "hotel" };
    case "logout":
      return initialWizardState;
    case "openSurvey":
      if (!state.property || state.installing || state.step === "report") return state;
      return { ...state, step: "survey" };
    case "preselectDevices": {
      if (state.installing || STEP_IDS.indexOf(state.step) > STEP_IDS.indexOf("rooms")) return state;
      const listed = new Set(state.devices.map((d) => d.serial));
      const added = action.devices.filter((d) => d.state === "device" && !listed.has(d.serial));
      return added.length ? { ...state, devices: [...state.devices, ...added] } : state;
    }
    default:
      return state;
  }
}
