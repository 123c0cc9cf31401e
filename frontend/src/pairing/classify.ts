import { errorText } from "../bridge/ipc";
import { pairingErrorCode, type PairingErrorCode } from "../i18n/texts";

/** The pairing error code of a failed connection command. */
export function classifyConnectError(error: unknown): PairingErrorCode {
  return pairingErrorCode(errorText(error));
}
