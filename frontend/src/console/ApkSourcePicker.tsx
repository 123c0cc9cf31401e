// The install tab's APK source, shared with the wizard: the property, its
// current release and the verified download.
import { Download, ShieldCheck } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import type { Property } from "../api/client";
import { recordError } from "../diag/errors";
import { useLanguage } from "../i18n/language";
import { Spinner } from "../shared/Spinner";
import type { TabContext } from "./context";

/** What failed last, so Retry repeats exactly that request. */
type Failure = { kind: "rooms"; property: Property } | { kind: "release"; propertyId: string } | { kind: "download" };

export function ApkSourcePicker(ctx: Pick<TabContext, "wizard" | "dispatch" | "api" | "bridge">) {
  const { t } = useLanguage();
  const { wizard, dispatch, api, bridge } = ctx;
  const [downloading, setDownloading] = useState(false);
  const [failure, setFailure] = useState<Failure | null>(null);
  const properties = wizard.me?.properties ?? [];
  const propertyNow = useRef(wizard.property?.id ?? null);
  propertyNow.current = wizard.property?.id ?? null;
  // The release is asked for once per property while the tab is shown; a
  // failure waits for Retry instead of asking again.
  const asked = useRef<string | null>(null);

  const loadRelease = async (propertyId: string) => {
    asked.current = propertyId;
    setFailure(null);
    try {
      const release = await api.currentRelease(propertyId, "stable");
      if (propertyNow.current === propertyId) dispatch({ type: "selectRelease", release });
    } catch (error) {
      recordError("release", error);
      if (propertyNow.current === propertyId) setFailure({ kind: "release", propertyId });
    }
  };

  useEffect(() => {
    const id = wizard.property?.id;
    if (!id || wizard.release || asked.current === id) return;
    void loadRelease(id);
    // loadRelease reads refs and the stable dispatch only; the release is
    // asked again when the property or the chosen release changes, not per render.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [wizard.property?.id, wizard.release]);

  // Only the property chosen last is taken, whichever rooms reply comes first.
  const choosing = useRef<string | null>(null);
  const chooseProperty = async (property: Property) => {
    choosing.current = property.id;
    setFailure(null);
    try {
      const { rooms } = await api.rooms(property.id);
      if (choosing.current === property.id) dispatch({ type: "selectProperty", property, rooms });
    } catch (error) {
      recordError("rooms", error);
      if (choosing.current === property.id) setFailure({ kind: "rooms", property });
    }
  };

  const download = async () => {
    const release = wizard.release;
    if (!release || downloading) return;
    setDownloading(true);
    setFailure(null);
    try {
      dispatch({ type: "apkReady", path: await bridge.fetchApk(release) });
    } catch (error) {
      recordError("apk", error);
      setFailure({ kind: "download" });
    } finally {
      setDownloading(false);
    }
  };

  const retry = () => {
    if (failure?.kind === "rooms") void chooseProperty(failure.property);
    else if (failure?.kind === "release") void loadRelease(failure.propertyId);
  };

  return (
    <section className="flex flex-col gap-2">
      {properties.length > 0 && (
        <label className="flex flex-col gap-1">
          <span className="nav-label font-semibold">{t.ws.apk.property}</span>
          <select
            aria-label={t.ws.apk.property}
            className="select w-full"
            value={wizard.property?.id ?? ""}
            onChange={(e) => {
              const property = properties.find((p) => p.id === e.target.value);
              if (property) void chooseProperty(property);
            }}
          >
            {!wizard.property && <option value="">{t.ws.apk.pick}</option>}
            {properties.map((property) => (
              <option key={property.id} value={property.id}>
                {property.name}
              </option>
            ))}
          </select>
        </label>
      )}
      {wizard.release && !wizard.apkPath && (
        <button type="button" className="btn btn-outline self-start" disabled={downloading} onClick={download}>
          {downloading ? <Spinner size="xs" /> : <Download size={16} aria-hidden="true" />}
          {downloading ? t.ws.apk.downloading : t.ws.apk.download}
        </button>
      )}
      {wizard.apkPath && (
        <p role="status" className="flex items-center gap-2 text-success">
          <ShieldCheck size={16} aria-hidden="true" />
          {t.ws.apk.verified}
        </p>
      )}
      {failure && (
        <div role="alert" className="alert alert-error flex flex-wrap">
          <span className="min-w-0 flex-1">
            {failure.kind === "download" ? t.release.mismatch : t.ws.apk.loadFailed}
          </span>
          {failure.kind !== "download" && (
            <button type="button" className="btn btn-sm" onClick={retry}>
              {t.common.retry}
            </button>
          )}
        </div>
      )}
    </section>
  );
}
