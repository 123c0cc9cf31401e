import { pairingErrorCode, type PairingErrorCode, type TextDictionary } from "../i18n/texts";
import { errorText } from "./errorText";

/** The pairing error code of a failed connection command. */
export function classifyConnectError(error: unknown): PairingErrorCode {
  return pairingErrorCode(errorText(error));
}

/**
 * What a connect view shows for a failed connect: the pairing text when the TV
 * only waits for approval or adb holds all the TVs it can, else the general
 * advice. Views keep the code and call this at render time, so a language
 * switch changes the text too.
 */
export function connectFailureText(t: TextDictionary, code: PairingErrorCode): string {
  return code === "auth_pending" || code === "unauthorized" || code === "adb_full"
    ? t.pairing.errors[code]
    : t.connect.connectFailed;
}
