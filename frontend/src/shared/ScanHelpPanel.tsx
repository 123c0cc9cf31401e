import { SearchX } from "lucide-react";
import type { BackendBridge } from "../bridge/backend";
import type { NetworkInfo } from "../bridge/types";
import { useLanguage } from "../i18n/language";
import { fillPlaceholders } from "../i18n/texts";
import { DevModeGuideButton } from "../guide/DevModeGuideButton";
import { useKeyedRequest } from "./keyedRequest";

const NO_NETWORK: NetworkInfo = { ip: null, interface: null, range: null };

/** Shown when a scan found no TV: what was scanned, three tips and the guide. */
export function ScanHelpPanel(props: {
  bridge: Pick<BackendBridge, "networkInfo">;
  title?: string;
  note?: string;
  ranges?: readonly string[] | null;
}) {
  const { t } = useLanguage();
  // A failed or empty answer counts as no address and no range.
  const info = useKeyedRequest(props.bridge, (bridge) => bridge.networkInfo());
  const network = info.loading ? null : (info.data ?? NO_NETWORK);

  const ranges = (props.ranges ?? []).filter((range) => range !== "");
  let scanned: string | null = null;
  if (ranges.length > 0) scanned = fillPlaceholders(t.scanHelp.scannedRanges, { ranges: ranges.join(", ") });
  else if (network?.ip && network.range)
    scanned = fillPlaceholders(t.scanHelp.scannedDevice, { range: network.range, ip: network.ip });
  else if (network) scanned = t.scanHelp.noLan;

  return (
    <section className="card border border-line bg-mist" aria-label={props.title ?? t.scanHelp.title}>
      <div className="card-body gap-2 p-4">
        <h3 className="flex items-center gap-2 font-semibold">
          <SearchX size={18} aria-hidden="true" className="shrink-0" />
          <span className="min-w-0">{props.title ?? t.scanHelp.title}</span>
        </h3>
        {scanned && <p className="break-words text-sm">{scanned}</p>}
        <ul className="list-disc pl-5 text-sm">
          <li>{t.scanHelp.sameWifi}</li>
          <li>{t.scanHelp.debugging}</li>
          <li>{t.scanHelp.otherRange}</li>
        </ul>
        {props.note && <p className="text-sm text-ink-muted">{props.note}</p>}
        <DevModeGuideButton />
      </div>
    </section>
  );
}
