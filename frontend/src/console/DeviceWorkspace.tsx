// The device console: start-up, the active TV's overview, the history
// recording, the current tab and the bottom bar with its tab buttons.
import { Download, Gamepad2, History, SlidersHorizontal, Tv, type LucideIcon } from "lucide-react";
import { useCallback, useMemo, useRef, useState } from "react";
import type { InstallerApiClient } from "../api/client";
import type { BackendBridge } from "../bridge/backend";
import type { ActionOutcome } from "../bridge/types";
import { consoleDiagnostics } from "../diag/context";
import { useLanguage } from "../i18n/language";
import { useAdbStartup } from "../shared/adbStartup";
import { useKeyedRequest } from "../shared/keyedRequest";
import { ControlTab } from "./ControlTab";
import type { OverviewStatus, SharedWizard, SharedWizardAction, TabContext } from "./context";
import { historyStore, useHistory, type HistoryAction } from "./history";
import { HistoryTab } from "./HistoryTab";
import { InstallTab } from "./InstallTab";
import { historyEntry, recordFailure } from "./record";
import { RemoteTab } from "./RemoteTab";
import { TAB_IDS, type TabId, type WorkspaceAction, type WorkspaceState } from "./state";
import { TvTab } from "./TvTab";

const TAB_ICONS: Record<TabId, LucideIcon> = {
  tv: Tv,
  install: Download,
  remote: Gamepad2,
  control: SlidersHorizontal,
  history: History,
};

/**
 * The active TV's overview, read when the TV becomes active and on `refresh`;
 * the overview held so far stays until the new TV's arrives, and a reply for
 * a TV that is no longer active is dropped.
 */
function useOverview(bridge: BackendBridge, active: string | null) {
  const read = useKeyedRequest(active, (serial) => bridge.overview(serial), { keepPrevious: true });
  const overview = read.error ? null : read.data;
  const status: OverviewStatus = active === null ? "idle" : read.loading ? "loading" : read.error ? "error" : "ready";
  return { overview, status, refresh: read.retry };
}

export function DeviceWorkspace(props: {
  bridge: BackendBridge;
  api: InstallerApiClient;
  ws: WorkspaceState;
  wsDispatch: (action: WorkspaceAction) => void;
  wizard: SharedWizard;
  dispatch: (action: SharedWizardAction) => void;
  onOpenWizard: () => void;
}) {
  const { t } = useLanguage();
  const { bridge, ws, wsDispatch } = props;
  const [footer, setFooter] = useState<HTMLElement | null>(null);
  const history = useHistory();
  const { overview, status, refresh } = useOverview(bridge, ws.active);

  // Outcomes may arrive after the tab, or the whole console, was left: they
  // are recorded with what the console knew last.
  const known = useRef({ devices: ws.devices, overview });
  known.current = { devices: ws.devices, overview };
  const record = useCallback((action: HistoryAction, outcome: ActionOutcome, version?: string) => {
    historyStore.add(
      historyEntry({ action, outcome, version, devices: known.current.devices, overview: known.current.overview }),
    );
    recordFailure(action, outcome);
  }, []);

  const { platform } = useAdbStartup(bridge, async () =>
    wsDispatch({ type: "devicesListed", devices: await bridge.list() }),
  );

  const diagnostics = useCallback(
    () =>
      consoleDiagnostics({
        devices: known.current.devices,
        overview: known.current.overview && {
          serial: known.current.overview.serial,
          model: known.current.overview.model,
          androidVersion: known.current.overview.androidVersion,
          app: known.current.overview.installed,
        },
        history: historyStore.list(),
      }),
    [],
  );

  // The tabs see only the active TV's overview: right after another TV was
  // chosen, the card says whose overview is being read and nothing can act
  // on the TV chosen before.
  const current = overview !== null && overview.serial === ws.active ? overview : null;
  const activeDevice = ws.devices.find((device) => device.serial === ws.active);
  const context: TabContext = {
    ws,
    wsDispatch,
    wizard: props.wizard,
    dispatch: props.dispatch,
    api: props.api,
    bridge,
    platform,
    overview: current,
    overviewStatus: status,
    activeName: activeDevice ? activeDevice.model || activeDevice.serial : null,
    refresh,
    record,
    onOpenWizard: props.onOpenWizard,
    footer,
    diagnostics,
  };
  const clearHistory = useMemo(() => () => void historyStore.clear(), []);

  return (
    <div className="-m-4 flex flex-1 flex-col">
      <div className="flex flex-1 flex-col gap-4 p-4">
        <h1 className="title">{t.ws.nav[ws.tab]}</h1>
        {ws.tab === "tv" && <TvTab {...context} />}
        {ws.tab === "install" && <InstallTab {...context} />}
        {ws.tab === "remote" && <RemoteTab {...context} />}
        {ws.tab === "control" && <ControlTab {...context} />}
        {ws.tab === "history" && <HistoryTab history={history} onClear={clearHistory} bridge={bridge} />}
      </div>
      <div className="sticky bottom-0 z-10 border-t border-line bg-paper">
        <div ref={setFooter} className="empty:hidden px-4 pt-2" />
        <nav aria-label={t.ws.back} className="grid grid-cols-5 gap-1 p-1">
          {TAB_IDS.map((tab) => {
            const Icon = TAB_ICONS[tab];
            const current = ws.tab === tab;
            return (
              <button
                key={tab}
                type="button"
                aria-current={current ? "page" : undefined}
                className={`btn btn-ghost h-auto min-h-12 min-w-0 flex-col gap-0.5 px-0 py-1 ${current ? "bg-mist text-accent-ink" : "text-ink-muted"}`}
                onClick={() => wsDispatch({ type: "tab", tab })}
              >
                <Icon size={20} aria-hidden="true" />
                <span className="nav-label w-full truncate">{t.ws.nav[tab]}</span>
              </button>
            );
          })}
        </nav>
      </div>
    </div>
  );
}
