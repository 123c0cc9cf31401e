// What every console tab receives from the console frame.
import type { InstallerApiClient, MeAnswer } from "../api/client";
import type { BackendBridge } from "../bridge/backend";
import type { ActionOutcome, DeviceOverview, PlatformInfo } from "../bridge/types";
import type { ApkSource, ApkSourceAction } from "../shared/apkSource";
import type { HistoryAction } from "./history";
import type { WorkspaceAction, WorkspaceState } from "./state";

/** What the console shares with the wizard's record: the property, the release and the verified APK. */
export interface SharedWizard extends ApkSource {
  me: MeAnswer | null;
}

export type SharedWizardAction = ApkSourceAction;

export type OverviewStatus = "idle" | "loading" | "ready" | "error";

export interface TabContext {
  ws: WorkspaceState;
  wsDispatch: (action: WorkspaceAction) => void;
  wizard: SharedWizard;
  dispatch: (action: SharedWizardAction) => void;
  api: InstallerApiClient;
  bridge: BackendBridge;
  platform: PlatformInfo | null;
  /** The active TV's overview; null while it is read for a newly chosen TV. */
  overview: DeviceOverview | null;
  overviewStatus: OverviewStatus;
  /** The active TV's name as the console lists it, for the card while its overview is read. */
  activeName: string | null;
  refresh: () => Promise<void>;
  record: (action: HistoryAction, outcome: ActionOutcome, version?: string) => void;
  onOpenWizard: () => void;
  footer: HTMLElement | null;
  diagnostics: () => Promise<string>;
}
