// The remote tab: the TV's fourteen keys and a text field that types on the TV.
import {
  ArrowDown,
  ArrowLeft,
  ArrowRight,
  ArrowUp,
  ChevronsDown,
  ChevronsUp,
  House,
  Menu,
  Power,
  Undo2,
  Volume1,
  Volume2,
  VolumeX,
  type LucideIcon,
} from "lucide-react";
import { useState, type FormEvent } from "react";
import type { RemoteKey } from "../bridge/types";
import { useLanguage } from "../i18n/language";
import { Spinner } from "../shared/Spinner";
import type { TabContext } from "./context";
import { DeviceOverviewCard } from "./DeviceOverviewCard";
import { OutcomeMessage, type OutcomeValue } from "./OutcomeMessage";
import { isSendableText, MAX_REMOTE_TEXT } from "./remoteText";

const KEY_ICONS: Record<Exclude<RemoteKey, "ok">, LucideIcon> = {
  up: ArrowUp,
  down: ArrowDown,
  left: ArrowLeft,
  right: ArrowRight,
  back: Undo2,
  home: House,
  menu: Menu,
  volume_up: Volume2,
  volume_down: Volume1,
  mute: VolumeX,
  power: Power,
  channel_up: ChevronsUp,
  channel_down: ChevronsDown,
};

export function RemoteTab(ctx: TabContext) {
  const { t } = useLanguage();
  const serial = ctx.overview?.serial ?? null;
  const [text, setText] = useState("");
  const [sending, setSending] = useState(false);
  const [message, setMessage] = useState<OutcomeValue>(null);

  const press = async (key: RemoteKey) => {
    if (!serial) return;
    try {
      const outcome = await ctx.bridge.remoteKey(serial, key);
      setMessage(outcome.status === "fail" ? { kind: "error", code: outcome.code } : null);
    } catch {
      setMessage({ kind: "error", code: "unknown" });
    }
  };

  const send = async (event: FormEvent) => {
    event.preventDefault();
    if (!serial || sending || !isSendableText(text)) return;
    setSending(true);
    try {
      const outcome = await ctx.bridge.remoteText(serial, text);
      if (outcome.status === "fail") setMessage({ kind: "error", code: outcome.code });
      else {
        setMessage(null);
        setText("");
      }
    } catch {
      setMessage({ kind: "error", code: "unknown" });
    } finally {
      setSending(false);
    }
  };

  const key = (id: RemoteKey, shape = "") => {
    const Icon = id === "ok" ? null : KEY_ICONS[id];
    return (
      <button
        type="button"
        aria-label={t.ws.remote.keys[id]}
        title={t.ws.remote.keys[id]}
        className={`btn btn-lg h-14 min-w-0 ${shape}`}
        disabled={!serial}
        onClick={() => void press(id)}
      >
        {Icon ? <Icon size={22} aria-hidden="true" /> : t.ws.remote.keys.ok}
      </button>
    );
  };

  const invalid = text !== "" && !isSendableText(text);
  return (
    <div className="flex flex-col gap-4">
      <DeviceOverviewCard
        overview={ctx.overview}
        status={ctx.overviewStatus}
        activeName={ctx.activeName}
        onConnect={() => ctx.wsDispatch({ type: "tab", tab: "tv" })}
      />

      <section className="card border border-line" aria-label={t.ws.nav.remote}>
        <div className="card-body mx-auto w-full max-w-xs gap-3 p-4">
          <div className="flex justify-between">
            {key("power", "btn-circle btn-outline border-danger text-danger")}
            {key("menu", "btn-circle")}
          </div>
          <div role="group" aria-label="D-pad" className="grid grid-cols-3 gap-2">
            <span />
            {key("up")}
            <span />
            {key("left")}
            {key("ok", "btn-neutral")}
            {key("right")}
            <span />
            {key("down")}
            <span />
          </div>
          <div className="grid grid-cols-3 gap-2">
            {key("back")}
            {key("home")}
            {key("mute")}
          </div>
          {/* Volume and channel keys look alike; each column says which it is. */}
          <div className="grid grid-cols-2 gap-2">
            {(["volume", "channel"] as const).map((column) => (
              <div key={column} role="group" aria-labelledby={`remote-${column}`} className="flex flex-col gap-2">
                <span id={`remote-${column}`} className="nav-label text-center font-semibold text-ink-muted">
                  {t.ws.remote[column]}
                </span>
                {key(column === "volume" ? "volume_up" : "channel_up")}
                {key(column === "volume" ? "volume_down" : "channel_down")}
              </div>
            ))}
          </div>
        </div>
      </section>

      <section className="card border border-line" aria-labelledby="remote-text">
        <form className="card-body gap-2 p-4" onSubmit={send}>
          <label id="remote-text" htmlFor="remote-text-field" className="font-bold">
            {t.ws.remote.text}
          </label>
          <div className="flex flex-wrap gap-2">
            <input
              id="remote-text-field"
              className={`input min-w-0 flex-1 basis-48 ${invalid ? "input-error" : ""}`}
              maxLength={MAX_REMOTE_TEXT}
              value={text}
              disabled={!serial}
              aria-invalid={invalid}
              autoComplete="off"
              autoCapitalize="off"
              autoCorrect="off"
              spellCheck={false}
              onChange={(e) => setText(e.target.value)}
            />
            <button type="submit" className="btn btn-primary" disabled={!serial || sending || !isSendableText(text)}>
              {sending && <Spinner />}
              {t.ws.remote.send}
            </button>
          </div>
          <p className={`text-sm ${invalid ? "text-danger" : "text-ink-muted"}`}>
            {invalid ? t.ws.codes.invalid_text : t.ws.remote.textHelp}
          </p>
        </form>
      </section>

      <OutcomeMessage value={message} />
    </div>
  );
}
