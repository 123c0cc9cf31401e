// The views a start does not need are loaded on demand: the page's first
// scripts hold the frame, the sign-in form and the guide (which the header
// opens from the first view), so the first paint does not wait for the
// console and the wizard.
import { lazy, type ReactNode } from "react";
import { useLanguage } from "../i18n/language";

/** Starts loading the console's code; a start with a saved sign-in calls it early. */
export const loadConsole = () => import("../console/DeviceWorkspace");

export const DeviceWorkspace = lazy(() => loadConsole().then((m) => ({ default: m.DeviceWorkspace })));
export const ProvisioningWizard = lazy(() =>
  import("../wizard/ProvisioningWizard").then((m) => ({ default: m.ProvisioningWizard })),
);

/** What stands in the view's place while its code loads: the window never blanks. */
export function ViewLoading(): ReactNode {
  const { t } = useLanguage();
  return (
    <p role="status" className="flex items-center gap-2">
      <span className="loading loading-spinner loading-sm" aria-hidden="true" />
      {t.common.loading}
    </p>
  );
}
