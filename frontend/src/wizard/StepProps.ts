import type { Dispatch } from "react";
import type { InstallerApiClient } from "../api/client";
import type { BackendBridge } from "../bridge/backend";
import type { InstallJournal } from "./journal";
import type { WizardAction, WizardState } from "./state";

/** What every step view gets from the frame. */
export interface StepProps {
  wizard: WizardState;
  dispatch: Dispatch<WizardAction>;
  bridge: BackendBridge;
  client: InstallerApiClient;
  journal: InstallJournal;
}
