import { Tv } from "lucide-react";
import type { DeviceOverview } from "../bridge/types";
import { useLanguage } from "../i18n/language";
import { fillPlaceholders } from "../i18n/texts";
import { Spinner } from "../shared/Spinner";
import type { OverviewStatus } from "./context";

/** The serial alone for a network TV, else serial and ip; then the Android version. */
export function overviewSubtitle(overview: Pick<DeviceOverview, "serial" | "ip" | "androidVersion">): string {
  const place = overview.serial.includes(":") || !overview.ip ? overview.serial : `${overview.serial} · ${overview.ip}`;
  return `${place} · Android ${overview.androidVersion}`;
}

export function DeviceOverviewCard(props: {
  overview: DeviceOverview | null;
  status: OverviewStatus;
  activeName: string | null;
  onConnect: () => void;
}) {
  const { t } = useLanguage();
  const { overview } = props;
  if (overview) {
    return (
      <section className="card bg-black text-paper" aria-label={overview.name}>
        <div className="card-body flex-row items-center gap-3 p-4">
          <span className="relative shrink-0">
            <Tv size={32} aria-hidden="true" />
            <span
              className="absolute -right-0.5 -top-0.5 size-3 rounded-full border-2 border-black bg-success"
              role="img"
              aria-label={t.ws.online}
            />
          </span>
          <span className="min-w-0">
            <span className="block break-words font-bold">{overview.name}</span>
            <span className="block break-all text-sm text-ash">{overviewSubtitle(overview)}</span>
          </span>
        </div>
      </section>
    );
  }
  return (
    <section className="card border border-line bg-mist">
      <div className="card-body flex-row flex-wrap items-center gap-3 p-4">
        <Tv size={32} aria-hidden="true" className="shrink-0 text-ash" />
        {props.status === "loading" ? (
          <span role="status" className="flex min-w-0 flex-1 items-center gap-2">
            <Spinner label={t.common.loading} />
            {props.activeName && (
              <span className="min-w-0">
                <span className="block break-words font-bold">
                  {fillPlaceholders(t.ws.reading, { name: props.activeName })}
                </span>
                <span className="block text-sm text-ink-muted">{t.ws.readingHelp}</span>
              </span>
            )}
          </span>
        ) : (
          <>
            <span className="min-w-0 flex-1 text-ink-muted">
              {props.status === "error" ? t.ws.loadFailed : t.ws.noDevice}
            </span>
            <button type="button" className="btn btn-primary btn-sm" onClick={props.onConnect}>
              {t.ws.goTv}
            </button>
          </>
        )}
      </div>
    </section>
  );
}
