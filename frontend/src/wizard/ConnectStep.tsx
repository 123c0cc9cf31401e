import { Check, Plus, RefreshCw, Trash2 } from "lucide-react";
import { useState, type FormEvent } from "react";
import type { DeviceEntry } from "../bridge/types";
import { recordError } from "../diag/errors";
import { DevModeGuideButton } from "../guide/DevModeGuideButton";
import { useLanguage } from "../i18n/language";
import type { PairingErrorCode } from "../i18n/texts";
import { Spinner } from "../shared/Spinner";
import { useAdbStartup } from "../shared/adbStartup";
import { parseIpPort, tcpSerial } from "../shared/address";
import { ScanHelpPanel } from "../shared/ScanHelpPanel";
import { classifyConnectError, connectFailureText } from "../shared/connectError";
import { PairingDialog, usePairingDialog } from "../pairing/PairingDialog";
import { hasRuns } from "./state";
import type { StepProps } from "./StepProps";

type Busy = null | "adb" | "usb" | "ip" | "scan";

export function ConnectStep({ wizard, dispatch, bridge }: StepProps) {
  const { t } = useLanguage();
  const [ownBusy, setBusy] = useState<Busy>(null);
  const [usbList, setUsbList] = useState<DeviceEntry[]>([]);
  const [address, setAddress] = useState("");
  const [scanResult, setScanResult] = useState<string[] | null>(null);
  const [error, setError] = useState<PairingErrorCode | null>(null);
  const [waiting, setWaiting] = useState(false);
  const pairing = usePairingDialog();
  const listed = new Set(wizard.devices.map((device) => device.serial));
  // A TV added once a run exists would take no part in it.
  const closed = hasRuns(wizard);
  const target = parseIpPort(address);

  const listUsb = async () => {
    setBusy("usb");
    try {
      const entries = await bridge.list();
      setUsbList(entries.filter((entry) => entry.transport === "usb"));
    } catch (failure) {
      recordError("adb", failure);
    } finally {
      setBusy(null);
    }
  };

  const { platform, fetchingTools } = useAdbStartup(bridge, listUsb);
  const busy: Busy = fetchingTools ? "adb" : ownBusy;

  const connect = async (ip: string, port: number) => {
    setError(null);
    setBusy("ip");
    try {
      const device = await bridge.connect(ip, port, (event) => setWaiting(event.stage === "auth_pending"));
      dispatch({ type: "addDevice", device });
    } catch (failure) {
      const code = classifyConnectError(failure);
      recordError("connect", code);
      setError(code);
    } finally {
      setWaiting(false);
      setBusy(null);
    }
  };

  const onSubmit = (event: FormEvent) => {
    event.preventDefault();
    if (target && busy === null) void connect(target.ip, target.port);
  };

  const unauthorizedListed = wizard.devices.some((device) => device.state === "unauthorized");

  return (
    <div className="flex flex-col gap-6">
      {busy === "adb" && (
        <div role="status" className="alert alert-info flex flex-col items-start">
          <span className="flex items-center gap-2">
            <Spinner />
            {t.connect.adbDownloading}
          </span>
          <span className="text-sm">{t.connect.adbHelp}</span>
        </div>
      )}

      {closed && (
        <p role="status" className="alert alert-info">
          {t.connect.runExists}
        </p>
      )}
      {!closed && (
        <>
          {platform?.usb && (
            <section className="flex flex-col gap-2" aria-labelledby="connect-usb">
              <div className="flex flex-wrap items-center justify-between gap-2">
                <h2 id="connect-usb" className="font-semibold">
                  {t.connect.usb}
                </h2>
                <button
                  type="button"
                  className="btn btn-ghost btn-sm"
                  disabled={busy !== null}
                  onClick={() => void listUsb()}
                >
                  {busy === "usb" ? <Spinner /> : <RefreshCw size={16} aria-hidden="true" />}
                  {t.connect.refresh}
                </button>
              </div>
              <ul className="flex flex-col gap-2">
                {usbList.map((entry) => {
                  const isListed = listed.has(entry.serial);
                  return (
                    <li
                      key={entry.serial}
                      className="flex items-center justify-between gap-2 rounded-box border border-line p-2"
                    >
                      <DeviceLabel device={entry} />
                      <button
                        type="button"
                        className="btn btn-sm btn-outline"
                        aria-label={`${t.connect.connect} ${entry.model || entry.serial}`}
                        disabled={isListed || entry.state !== "device"}
                        onClick={() => dispatch({ type: "addDevice", device: entry })}
                      >
                        {isListed ? <Check size={16} aria-hidden="true" /> : <Plus size={16} aria-hidden="true" />}
                      </button>
                    </li>
                  );
                })}
              </ul>
            </section>
          )}

          <section className="flex flex-col gap-2" aria-labelledby="connect-ip">
            <h2 id="connect-ip" className="font-semibold">
              {t.connect.byIp}
            </h2>
            <form className="flex flex-wrap items-end gap-2" onSubmit={onSubmit}>
              <label className="flex min-w-0 flex-1 flex-col gap-1">
                <span className="nav-label">{t.connect.ip}</span>
                <input
                  className="input w-full"
                  placeholder="192.168.1.20:5555"
                  autoCapitalize="off"
                  autoCorrect="off"
                  autoComplete="off"
                  spellCheck={false}
                  value={address}
                  onChange={(e) => setAddress(e.target.value.trim())}
                />
              </label>
              <button type="submit" className="btn btn-primary" disabled={!target || busy !== null}>
                {busy === "ip" ? <Spinner /> : t.connect.connect}
                {busy === "ip" && <span className="sr-only">{t.connect.connect}</span>}
              </button>
            </form>
            {busy === "ip" && waiting && (
              <p role="status" className="text-sm">
                {t.pairing.stages.auth}
              </p>
            )}
            {error && (
              <div role="alert" className="flex flex-col gap-2 rounded-box border border-danger p-3">
                <p className="text-danger">{connectFailureText(t, error)}</p>
                <button type="button" className="btn btn-outline btn-sm self-start" onClick={pairing.open}>
                  {t.connect.pair}
                </button>
                <DevModeGuideButton />
              </div>
            )}
            <div className="flex flex-wrap gap-2">
              <button
                type="button"
                className="btn btn-outline"
                disabled={busy !== null}
                onClick={() => void scanSubnet()}
              >
                {busy === "scan" && <Spinner />}
                {t.connect.scan}
              </button>
              <button type="button" className="btn btn-outline" onClick={pairing.open}>
                {t.connect.pair}
              </button>
            </div>
            {busy === "scan" && (
              <p role="status" className="text-sm">
                {t.connect.scanning}
              </p>
            )}
            {scanResult && scanResult.length === 0 && <ScanHelpPanel bridge={bridge} title={t.connect.scanEmpty} />}
            {scanResult && scanResult.length > 0 && (
              <ul className="flex flex-wrap gap-2">
                {scanResult.map((ip) => (
                  <li key={ip}>
                    <button
                      type="button"
                      className="btn btn-sm btn-outline"
                      disabled={busy !== null || listed.has(tcpSerial(ip))}
                      onClick={() => void connect(ip, 5555)}
                    >
                      {tcpSerial(ip)}
                    </button>
                  </li>
                ))}
              </ul>
            )}
          </section>
        </>
      )}

      <section className="flex flex-col gap-2" aria-labelledby="connect-selected">
        <h2 id="connect-selected" className="font-semibold">
          {t.connect.selected} ({wizard.devices.length})
        </h2>
        {wizard.devices.length === 0 && <p className="text-ink-muted">{t.connect.none}</p>}
        {unauthorizedListed && (
          <div className="flex flex-col gap-2">
            <p className="text-sm">{t.hints.unauthorized}</p>
            <DevModeGuideButton target="allow" />
          </div>
        )}
        <ul className="flex flex-col gap-2">
          {wizard.devices.map((device) => (
            <li
              key={device.serial}
              className="flex items-center justify-between gap-2 rounded-box border border-line p-2"
            >
              <DeviceLabel device={device} />
              <button
                type="button"
                className="btn btn-ghost btn-sm"
                aria-label={`${t.common.remove} ${device.model || device.serial}`}
                onClick={() => dispatch({ type: "removeDevice", serial: device.serial })}
              >
                <Trash2 size={16} aria-hidden="true" />
              </button>
            </li>
          ))}
        </ul>
      </section>

      <PairingDialog
        dialogRef={pairing.ref}
        bridge={bridge}
        defaultIp={target?.ip ?? ""}
        onConnected={(device) => dispatch({ type: "addDevice", device })}
      />
    </div>
  );

  async function scanSubnet() {
    setBusy("scan");
    try {
      setScanResult(await bridge.lanScan());
    } catch (failure) {
      recordError("scan", failure);
    } finally {
      setBusy(null);
    }
  }
}

function DeviceLabel({ device }: { device: DeviceEntry }) {
  const { t } = useLanguage();
  const state =
    device.state === "unauthorized" ? t.connect.unauthorized : device.state === "offline" ? t.connect.offline : null;
  return (
    <span className="min-w-0 break-all">
      <span className="block font-semibold">{device.model || device.serial}</span>
      <span className="block text-sm text-ink-muted">
        {device.serial}
        {state && ` · ${state}`}
      </span>
    </span>
  );
}
