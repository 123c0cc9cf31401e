// The TV tab: hotel provisioning, the connected TVs, connecting by address,
// finding TVs on the network and pairing by code.
import { Check, Plug, Trash2, Tv } from "lucide-react";
import { useState } from "react";
import type { DeviceEntry, SurveyRow } from "../bridge/types";
import { CopyDiagnosticsButton } from "../diag/CopyDiagnosticsButton";
import { recordError } from "../diag/errors";
import { DevModeGuideButton } from "../guide/DevModeGuideButton";
import { useDevModeGuide } from "../guide/host";
import { useLanguage } from "../i18n/language";
import { surveyTexts } from "../i18n/texts";
import { PairingDialog, usePairingDialog } from "../pairing/PairingDialog";
import { tcpSerial } from "../shared/address";
import { AddressForm, useAddressConnect } from "../shared/addressConnect";
import { connectFailureText } from "../shared/connectError";
import { ScanHelpPanel } from "../shared/ScanHelpPanel";
import { Spinner } from "../shared/Spinner";
import { guideTargetFor } from "../shared/survey";
import type { TabContext } from "./context";
import { isUsable } from "./state";

type Busy = null | "connect" | "usb" | "scan";

export function TvTab(ctx: TabContext) {
  const { t } = useLanguage();
  const { openDevModeGuide } = useDevModeGuide();
  const { ws, wsDispatch, bridge } = ctx;
  const [listing, setListing] = useState<null | "usb" | "scan">(null);
  const [rows, setRows] = useState<SurveyRow[] | null>(null);
  const [pairingIp, setPairingIp] = useState<string | null>(null);
  const pairing = usePairingDialog();
  const deviceConnected = (device: DeviceEntry) => wsDispatch({ type: "deviceConnected", device });
  // The error box also says why a listing or a discovery failed ("scan_failed").
  const link = useAddressConnect<"scan_failed">({
    bridge,
    onConnected: deviceConnected,
    busy: listing !== null,
  });
  const { target, error, setError } = link;
  const busy: Busy = listing ?? (link.connecting ? "connect" : null);
  const usb = ctx.platform?.usb === true;
  const connectedSerials = new Set(ws.devices.map((device) => device.serial));

  const refreshList = async () => {
    if (busy) return;
    setListing("usb");
    try {
      wsDispatch({ type: "devicesListed", devices: await bridge.list() });
    } catch {
      setError("generic");
    } finally {
      setListing(null);
    }
  };

  const discover = async () => {
    if (busy) return;
    setError(null);
    setListing("scan");
    try {
      setRows(await bridge.surveyScan(null));
    } catch (failure) {
      recordError("discover", failure);
      setError("scan_failed");
    } finally {
      setListing(null);
    }
  };

  const openPairing = (ip?: string) => {
    setPairingIp(ip ?? null);
    pairing.open();
  };

  const unauthorized = ws.devices.some((device) => device.state === "unauthorized");
  const rowsGuide = rows ? guideTargetFor(rows) : null;

  return (
    <div className="flex flex-col gap-4">
      <section className="card border border-line" aria-labelledby="tv-provisioning">
        <div className="card-body gap-2 p-4">
          <h2 id="tv-provisioning" className="font-bold">
            {t.ws.tv.provisioning}
          </h2>
          <p className="text-sm text-ink-muted">{t.ws.tv.provisioningHelp}</p>
          <div className="flex flex-wrap gap-2">
            <button type="button" className="btn btn-primary" onClick={ctx.onOpenWizard}>
              {t.ws.tv.provisioning}
            </button>
            <button type="button" className="btn btn-outline" onClick={() => openDevModeGuide()}>
              {t.devmode.menu}
            </button>
          </div>
        </div>
      </section>

      <section className="flex flex-col gap-2" aria-labelledby="tv-connected">
        <div className="flex flex-wrap items-center gap-2">
          <h2 id="tv-connected" className="min-w-0 flex-1 font-bold">
            {t.ws.tv.connected} ({ws.devices.length})
          </h2>
          {usb && (
            <button type="button" className="btn btn-sm" disabled={busy !== null} onClick={refreshList}>
              {busy === "usb" && <Spinner size="xs" />}
              {t.connect.refresh}
            </button>
          )}
          <details className="dropdown dropdown-end">
            <summary className="btn btn-ghost btn-sm">{t.diag.more}</summary>
            <div className="dropdown-content z-20 mt-1 w-72 max-w-[calc(100vw-2rem)] rounded-box border border-line bg-paper p-2">
              <CopyDiagnosticsButton build={ctx.diagnostics} />
            </div>
          </details>
        </div>
        {ws.devices.length === 0 && <p className="text-ink-muted">{t.ws.noDevice}</p>}
        {unauthorized && (
          <div role="status" className="flex flex-col gap-2 rounded-box border border-line bg-mist p-3">
            <p>{t.hints.unauthorized}</p>
            <DevModeGuideButton target="allow" />
          </div>
        )}
        <ul className="flex flex-col gap-2">
          {ws.devices.map((device) => (
            <DeviceRow key={device.serial} device={device} ctx={ctx} />
          ))}
        </ul>
      </section>

      <section className="card border border-line" aria-labelledby="tv-manual">
        <div className="card-body gap-3 p-4">
          <h2 id="tv-manual" className="font-bold">
            {t.ws.tv.manual}
          </h2>
          <AddressForm
            link={link}
            busy={busy !== null}
            placeholder="192.168.1.7:5555"
            icon={<Plug size={16} aria-hidden="true" />}
            labelClassName="nav-label font-semibold"
            fieldClassName="basis-48"
          />
          <p className="text-sm text-ink-muted">{t.ws.tv.manualHelp}</p>
          {busy === "connect" && link.waiting && (
            <p role="status" className="flex items-center gap-2">
              <Spinner size="xs" />
              {t.pairing.stages.auth}
            </p>
          )}
          <div className="flex flex-wrap gap-2">
            <button type="button" className="btn btn-outline" disabled={busy !== null} onClick={discover}>
              {busy === "scan" && <Spinner size="xs" />}
              {t.ws.tv.discover}
            </button>
            <button type="button" className="btn btn-outline" onClick={() => openPairing(target?.ip)}>
              {t.connect.pair}
            </button>
          </div>
          {busy === "scan" && <p role="status">{t.ws.tv.discovering}</p>}
          {rows && rows.length === 0 && busy !== "scan" && (
            <ScanHelpPanel bridge={bridge} title={t.ws.tv.discoverEmpty} />
          )}
          {rows && rows.length > 0 && (
            <ul className="flex flex-col gap-2" aria-label={t.ws.tv.discover}>
              {rows.map((row) => {
                const connected = connectedSerials.has(tcpSerial(row.ip));
                const label = surveyTexts(t.survey, row).label;
                return (
                  <li key={row.ip} className="flex flex-wrap items-center gap-2 rounded-box border border-line p-2">
                    <span className="min-w-0 flex-1 break-words">
                      <span className="block font-semibold">{row.name || row.model || row.ip}</span>
                      <span className="block text-sm text-ink-muted">
                        {row.ip} · {label}
                      </span>
                    </span>
                    {row.status === "needs_pairing_code" && !connected ? (
                      <button
                        type="button"
                        className="btn btn-sm"
                        disabled={busy !== null}
                        onClick={() => openPairing(row.ip)}
                      >
                        {t.connect.pair}
                      </button>
                    ) : (
                      <button
                        type="button"
                        className="btn btn-sm"
                        disabled={busy !== null || connected || row.status === "unsupported"}
                        onClick={() => link.connect(row.ip, 5555)}
                      >
                        {connected ? <Check size={16} aria-hidden="true" /> : <Plug size={16} aria-hidden="true" />}
                        {t.connect.connect}
                      </button>
                    )}
                  </li>
                );
              })}
            </ul>
          )}
          {rows && rows.length > 0 && rowsGuide !== null && <DevModeGuideButton target={rowsGuide} />}
          {error && (
            <div role="alert" className="flex flex-col gap-2 rounded-box border border-danger p-3">
              <p className="text-danger">
                {error === "scan_failed" ? t.survey.scanFailed : connectFailureText(t, error)}
              </p>
              <button type="button" className="btn btn-outline self-start" onClick={() => openPairing(target?.ip)}>
                {t.connect.pair}
              </button>
              <DevModeGuideButton />
            </div>
          )}
        </div>
      </section>

      <PairingDialog
        dialogRef={pairing.ref}
        bridge={bridge}
        defaultIp={pairingIp ?? target?.ip ?? ""}
        onConnected={deviceConnected}
        onProvision={ctx.onOpenWizard}
      />
    </div>
  );
}

function DeviceRow({ device, ctx }: { device: DeviceEntry; ctx: TabContext }) {
  const { t } = useLanguage();
  const { ws, wsDispatch } = ctx;
  const usable = isUsable(device);
  const active = ws.mode === "single" && ws.active === device.serial;
  const suffix =
    device.state === "unauthorized"
      ? ` · ${t.connect.unauthorized}`
      : device.state === "offline"
        ? ` · ${t.connect.offline}`
        : "";
  const name = device.model || device.serial;
  return (
    <li
      className={`flex flex-wrap items-center gap-2 rounded-box border p-2 ${active ? "border-2 border-accent" : "border-line"}`}
    >
      {ws.mode === "single" ? (
        <Tv size={20} aria-hidden="true" className="shrink-0" />
      ) : (
        <input
          type="checkbox"
          className="checkbox"
          aria-label={name}
          checked={ws.selected.includes(device.serial)}
          disabled={!usable}
          onChange={() => wsDispatch({ type: "toggleSelected", serial: device.serial })}
        />
      )}
      <span className="min-w-0 flex-1 break-all">
        <span className="block font-semibold">{name}</span>
        <span className="block text-sm text-ink-muted">
          {device.serial}
          {suffix}
        </span>
      </span>
      {ws.mode === "single" &&
        (active ? (
          <span className="badge badge-primary">{t.ws.tv.active}</span>
        ) : (
          <button
            type="button"
            className="btn btn-sm"
            disabled={!usable}
            onClick={() => wsDispatch({ type: "activate", serial: device.serial })}
          >
            {t.ws.tv.use}
          </button>
        ))}
      <button
        type="button"
        className="btn btn-ghost btn-sm"
        aria-label={t.common.remove}
        title={t.common.remove}
        onClick={() => wsDispatch({ type: "deviceRemoved", serial: device.serial })}
      >
        <Trash2 size={16} aria-hidden="true" />
      </button>
    </li>
  );
}
