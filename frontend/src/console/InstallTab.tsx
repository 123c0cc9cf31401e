// The install tab: the launcher app on one TV or on several at once.
import { useLanguage } from "../i18n/language";
import { ApkSourcePicker } from "./ApkSourcePicker";
import type { TabContext } from "./context";
import { DeviceOverviewCard } from "./DeviceOverviewCard";
import { MultiPanel } from "./MultiPanel";
import { SinglePanel } from "./SinglePanel";

export function InstallTab(ctx: TabContext) {
  const { t } = useLanguage();
  const { ws, wsDispatch, overview } = ctx;
  return (
    <div className="flex flex-col gap-4">
      <DeviceOverviewCard
        overview={overview}
        status={ctx.overviewStatus}
        activeName={ctx.activeName}
        onConnect={() => wsDispatch({ type: "tab", tab: "tv" })}
      />
      <div role="group" aria-label={t.ws.mode} className="join w-full">
        {(["single", "multi"] as const).map((mode) => (
          <button
            key={mode}
            type="button"
            aria-pressed={ws.mode === mode}
            className={`btn join-item flex-1 ${ws.mode === mode ? "btn-neutral" : ""}`}
            onClick={() => wsDispatch({ type: "mode", mode })}
          >
            {mode === "single" ? t.ws.single : t.ws.multi}
          </button>
        ))}
      </div>
      <ApkSourcePicker wizard={ctx.wizard} dispatch={ctx.dispatch} api={ctx.api} bridge={ctx.bridge} />
      {ws.mode === "single" && overview && <SinglePanel {...ctx} overview={overview} />}
      {ws.mode === "multi" && <MultiPanel {...ctx} />}
    </div>
  );
}
