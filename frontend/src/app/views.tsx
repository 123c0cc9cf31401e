// The views a start does not need are loaded on demand: the page's first
// scripts hold the frame, the sign-in form and the guide (which the header
// opens from the first view), so the first paint does not wait for the
// console and the wizard.
import { lazy, useState, type ComponentProps, type ReactNode } from "react";
import { useLanguage } from "../i18n/language";
import { Spinner } from "../shared/Spinner";
import { consoleLoaded, loadConsole } from "./consoleCode";

const LazyConsole = lazy(() => loadConsole().then((m) => ({ default: m.DeviceWorkspace })));

/**
 * The console. Once its code is in (a restored sign-in loads it while the
 * server answers), it renders at once: no loading line, and no wait for
 * React's pacing of a suspended view coming in. The choice is made once per
 * mount, so the console never remounts when its code arrives.
 */
export function DeviceWorkspace(props: ComponentProps<typeof LazyConsole>): ReactNode {
  const [View] = useState(() => consoleLoaded()?.DeviceWorkspace ?? LazyConsole);
  return <View {...props} />;
}
export const ProvisioningWizard = lazy(() =>
  import("../wizard/ProvisioningWizard").then((m) => ({ default: m.ProvisioningWizard })),
);

/** What stands in the view's place while its code loads: the window never blanks. */
export function ViewLoading(): ReactNode {
  const { t } = useLanguage();
  return (
    <p role="status" className="flex items-center gap-2">
      <Spinner />
      {t.common.loading}
    </p>
  );
}
