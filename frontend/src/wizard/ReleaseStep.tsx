import { CheckCircle2, Download } from "lucide-react";
import { useLanguage } from "../i18n/language";
import { useApkSource } from "../shared/apkSource";
import { Spinner } from "../shared/Spinner";
import { appVersionOf } from "./appVersion";
import type { StepProps } from "./StepProps";

export const megabytes = (bytes: number) => `${(bytes / 1_000_000).toFixed(1)} MB`;

export function ReleaseStep({ wizard, dispatch, bridge, client }: StepProps) {
  const { t } = useLanguage();
  // Asks once per visit and property, and again only when the technician retries.
  const apk = useApkSource({ source: wizard, dispatch, api: client, bridge, askRelease: true });

  const release = wizard.release;
  if (!release) {
    return apk.failure === "release" ? (
      <div role="alert" className="flex flex-col gap-2">
        <p className="text-danger">{t.release.loadFailed}</p>
        <button type="button" className="btn btn-outline self-start" onClick={apk.retry}>
          {t.common.retry}
        </button>
      </div>
    ) : (
      <p role="status" className="flex items-center gap-2">
        <Spinner />
        {t.common.loading}
      </p>
    );
  }

  return (
    <div className="flex flex-col gap-4">
      <section className="card border border-line">
        <dl className="card-body grid grid-cols-[auto_1fr] gap-x-4 gap-y-2 p-4">
          <dt className="nav-label">{t.release.version}</dt>
          <dd className="flex flex-wrap items-center gap-2">
            <span className="font-semibold">{appVersionOf(release)}</span>
            {release.channel && <span className="badge badge-outline">{release.channel}</span>}
          </dd>
          <dt className="nav-label">{t.release.size}</dt>
          <dd>{megabytes(release.size_bytes)}</dd>
          <dt className="nav-label">SHA-256</dt>
          <dd className="break-all font-mono text-sm">{release.sha256.slice(0, 16)}…</dd>
        </dl>
      </section>
      {wizard.apkPath ? (
        <p role="status" className="flex items-center gap-2 text-success">
          <CheckCircle2 size={18} aria-hidden="true" />
          {t.release.verified}
        </p>
      ) : (
        <button
          type="button"
          className="btn btn-primary self-start"
          disabled={apk.downloading}
          onClick={() => void apk.download()}
        >
          {apk.downloading ? <Spinner /> : <Download size={16} aria-hidden="true" />}
          {apk.downloading ? t.release.downloading : t.release.download}
        </button>
      )}
      {apk.failure === "download" && (
        <p role="alert" className="text-danger">
          {t.release.mismatch}
        </p>
      )}
    </div>
  );
}
