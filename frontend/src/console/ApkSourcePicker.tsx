// The install tab's APK source, shared with the wizard: the property, its
// current release and the verified download.
import { Download, ShieldCheck } from "lucide-react";
import { useLanguage } from "../i18n/language";
import { useApkSource } from "../shared/apkSource";
import { Spinner } from "../shared/Spinner";
import type { TabContext } from "./context";

export function ApkSourcePicker(ctx: Pick<TabContext, "wizard" | "dispatch" | "api" | "bridge">) {
  const { t } = useLanguage();
  const { wizard, dispatch, api, bridge } = ctx;
  const properties = wizard.me?.properties ?? [];
  // The release is asked for once per property while the tab is shown; a
  // failure waits for Retry instead of asking again.
  const apk = useApkSource({ source: wizard, dispatch, api, bridge, askRelease: true });
  const { downloading, failure } = apk;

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
              if (property) apk.choose(property);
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
        <button type="button" className="btn btn-outline self-start" disabled={downloading} onClick={apk.download}>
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
          <span className="min-w-0 flex-1">{failure === "download" ? t.release.mismatch : t.ws.apk.loadFailed}</span>
          {failure !== "download" && (
            <button type="button" className="btn btn-sm" onClick={apk.retry}>
              {t.common.retry}
            </button>
          )}
        </div>
      )}
    </section>
  );
}
