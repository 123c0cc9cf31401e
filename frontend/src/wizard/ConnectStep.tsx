import { Check, Plus, RefreshCw, Trash2 } from "lucide-react";
import { useState } from "react";
import type { DeviceEntry } from "../bridge/types";
import { recordError } from "../diag/errors";
import { DevModeGuideButton } from "../guide/DevModeGuideButton";
import { useLanguage } from "../i18n/language";
import { useAdbStartup } from "../shared/adbStartup";
import { tcpSerial } from "../shared/address";
import { AddressForm, useAddressConnect } from "../shared/addressConnect";
import { connectFailureText } from "../shared/connectError";
import { ScanHelpPanel } from "../shared/ScanHelpPanel";
import { Spinner } from "../shared/Spinner";
import { PairingDialog, usePairingDialog } from "../pairing/PairingDialog";
import { hasRuns } from "./state";
import type { StepProps } from "./StepProps";

type Busy = null | "adb" | "usb" | "ip" | "scan";

export function ConnectStep({ wizard, dispatch, bridge }: StepProps) {
  const { t } = useLanguage();
  const [listing, setListing] = useState<null | "usb" | "scan">(null);
  const [usbList, setUsbList] = useState<DeviceEntry[]>([]);
  const [scanResult, setScanResult] = useState<string[] | null>(null);
  const pairing = usePairingDialog();
  const listed = new Set(wizard.devices.map((device) => device.serial));
  // A TV added once a run exists would take no part in it.
  const closed = hasRuns(wizard);

  const listUsb = async () => {
    setListing("usb");
    try {
      const entries = await bridge.list();
      setUsbList(entries.filter((entry) => entry.transport === "usb"));
    } catch (failure) {
      recordError("adb", failure);
    } finally {
      setListing(null);
    }
  };

  // A TV from the USB list, the address, the scan list or the pairing dialog.
  const addDevice = (device: DeviceEntry) => dispatch({ type: "addDevice", device });
  const { platform, fetchingTools } = useAdbStartup(bridge, listUsb);
  const link = useAddressConnect({
    bridge,
    onConnected: addDevice,
    busy: listing !== null || fetchingTools,
  });
  const { target, error } = link;
  const busy: Busy = listing ?? (fetchingTools ? "adb" : link.connecting ? "ip" : null);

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
                        onClick={() => addDevice(entry)}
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
            <AddressForm link={link} busy={busy !== null} placeholder="192.168.1.20:5555" labelClassName="nav-label" />
            {busy === "ip" && link.waiting && (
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
                      onClick={() => void link.connect(ip, 5555)}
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

      <PairingDialog dialogRef={pairing.ref} bridge={bridge} defaultIp={target?.ip ?? ""} onConnected={addDevice} />
    </div>
  );

  async function scanSubnet() {
    setListing("scan");
    try {
      setScanResult(await bridge.lanScan());
    } catch (failure) {
      recordError("scan", failure);
    } finally {
      setListing(null);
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
