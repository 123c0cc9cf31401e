import { CheckCircle2, Download } from "lucide-react";
import { useEffect, useState } from "react";
import { recordError } from "../diag/errors";
import { useLanguage } from "../i18n/language";
import { Spinner } from "../shared/Spinner";
import { appVersionOf } from "./appVersion";
import type { StepProps } from "./StepProps";

export const megabytes = (bytes: number) => `${(bytes / 1_000_000).toFixed(1)} MB`;

export function ReleaseStep({ wizard, dispatch, bridge, client }: StepProps) {
  const { t } = useLanguage();
  const [loadFailed, setLoadFailed] = useState(false);
  const [attempt, setAttempt] = useState(0);
  const [downloading, setDownloading] = useState(false);
  const [downloadFailed, setDownloadFailed] = useState(false);
  const propertyId = wizard.property?.id ?? null;
  const known = wizard.release !== null;

  // Asks once per visit and property, and again only when the technician retries.
  useEffect(() => {
    if (propertyId === null || known) return;
    let live = true;
    setLoadFailed(false);
    client
      .currentRelease(propertyId)
      .then((release) => {
        if (live) dispatch({ type: "selectRelease", release });
      })
      .catch((error) => {
        recordError("release", error);
        if (live) setLoadFailed(true);
      });
    return () => {
      live = false;
    };
    // `known` only decides whether to ask; a release arriving must not ask again.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [propertyId, attempt, client, dispatch]);

  const release = wizard.release;
  if (!release) {
    return loadFailed ? (
      <div role="alert" className="flex flex-col gap-2">
        <p className="text-danger">{t.release.loadFailed}</p>
        <button type="button" className="btn btn-outline self-start" onClick={() => setAttempt((n) => n + 1)}>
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

  const download = async () => {
    setDownloading(true);
    setDownloadFailed(false);
    try {
      dispatch({ type: "apkReady", path: await bridge.fetchApk(release) });
    } catch (error) {
      recordError("apk", error);
      setDownloadFailed(true);
    } finally {
      setDownloading(false);
    }
  };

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
          disabled={downloading}
          onClick={() => void download()}
        >
          {downloading ? <Spinner /> : <Download size={16} aria-hidden="true" />}
          {downloading ? t.release.downloading : t.release.download}
        </button>
      )}
      {downloadFailed && (
        <p role="alert" className="text-danger">
          {t.release.mismatch}
        </p>
      )}
    </div>
  );
}
