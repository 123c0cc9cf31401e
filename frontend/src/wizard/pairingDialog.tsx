// Stand-in for the pairing dialog until its own view is in place: same handle
// and props, shows nothing.
import { useCallback, useRef, type RefObject } from "react";
import type { BackendBridge } from "../bridge/backend";
import type { DeviceEntry } from "../bridge/types";

export function usePairingDialog() {
  const ref = useRef<HTMLDialogElement>(null);
  const open = useCallback(() => undefined, []);
  return { ref, open };
}

export function PairingDialog(props: {
  dialogRef: RefObject<HTMLDialogElement | null>;
  bridge: BackendBridge;
  defaultIp: string;
  onConnected: (device: DeviceEntry) => void;
}) {
  void props;
  return null;
}
