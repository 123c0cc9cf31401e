// Connecting a TV by its network address, as the wizard's connect step and
// the console's TV tab both offer it: the address field, the connect call
// with its approval wait, and the failure as a code worded at render time.
import { useState, type FormEvent, type ReactNode } from "react";
import type { BackendBridge } from "../bridge/backend";
import type { DeviceEntry } from "../bridge/types";
import { recordError } from "../diag/errors";
import { useLanguage } from "../i18n/language";
import type { PairingErrorCode } from "../i18n/texts";
import { parseIpPort } from "./address";
import { classifyConnectError } from "./connectError";
import { Spinner } from "./Spinner";

export interface AddressConnect<Extra extends string = never> {
  /** The field's text, trimmed as it is typed. */
  address: string;
  setAddress: (text: string) => void;
  /** The address the field holds, or null while it does not parse. */
  target: { ip: string; port: number } | null;
  connecting: boolean;
  /** The TV asks to allow debugging while the connect waits. */
  waiting: boolean;
  /** The last failure's code; a view may show failures of its own here too. */
  error: PairingErrorCode | Extra | null;
  setError: (error: PairingErrorCode | Extra | null) => void;
  connect: (ip: string, port: number) => Promise<void>;
  /** The form's submit: connects to the typed address. */
  submit: (event: FormEvent) => void;
}

export function useAddressConnect<Extra extends string = never>(options: {
  bridge: Pick<BackendBridge, "connect">;
  onConnected: (device: DeviceEntry) => void;
  /** Another operation of the view runs: nothing connects meanwhile. */
  busy: boolean;
}): AddressConnect<Extra> {
  const [address, setText] = useState("");
  const [connecting, setConnecting] = useState(false);
  const [waiting, setWaiting] = useState(false);
  const [error, setError] = useState<PairingErrorCode | Extra | null>(null);
  const target = parseIpPort(address);

  const connect = async (ip: string, port: number) => {
    if (options.busy || connecting) return;
    setError(null);
    setConnecting(true);
    try {
      const device = await options.bridge.connect(ip, port, (event) => setWaiting(event.stage === "auth_pending"));
      options.onConnected(device);
    } catch (failure) {
      const code = classifyConnectError(failure);
      recordError("connect", code);
      setError(code);
    } finally {
      setWaiting(false);
      setConnecting(false);
    }
  };

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (target) void connect(target.ip, target.port);
  };

  return {
    address,
    setAddress: (text) => setText(text.trim()),
    target,
    connecting,
    waiting,
    error,
    setError,
    connect,
    submit,
  };
}

/**
 * The address field and its Connect button. With an `icon` the button shows
 * it (the spinner while connecting) before its label; without one the
 * spinner takes the label's place.
 */
export function AddressForm(props: {
  link: Pick<AddressConnect, "address" | "setAddress" | "target" | "connecting" | "submit">;
  /** Another operation of the view runs. */
  busy: boolean;
  placeholder: string;
  icon?: ReactNode;
  /** The view's own look for the field's label and width. */
  labelClassName: string;
  fieldClassName?: string;
}) {
  const { t } = useLanguage();
  const { link } = props;
  return (
    <form className="flex flex-wrap items-end gap-2" onSubmit={link.submit}>
      <label className={`flex min-w-0 flex-1 flex-col gap-1 ${props.fieldClassName ?? ""}`.trim()}>
        <span className={props.labelClassName}>{t.connect.ip}</span>
        <input
          className="input w-full"
          placeholder={props.placeholder}
          autoCapitalize="off"
          autoCorrect="off"
          autoComplete="off"
          spellCheck={false}
          value={link.address}
          onChange={(e) => link.setAddress(e.target.value)}
        />
      </label>
      <button type="submit" className="btn btn-primary" disabled={!link.target || props.busy || link.connecting}>
        {props.icon ? (
          <>
            {link.connecting ? <Spinner size="xs" /> : props.icon}
            {t.connect.connect}
          </>
        ) : (
          <>
            {link.connecting ? <Spinner /> : t.connect.connect}
            {link.connecting && <span className="sr-only">{t.connect.connect}</span>}
          </>
        )}
      </button>
    </form>
  );
}
