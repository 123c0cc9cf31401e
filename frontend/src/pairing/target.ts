// The pairing dialog's input rules: the "IP & port" targets and the code field.
import { isIpv4 } from "../shared/address";

export interface PairingTarget {
  ip: string;
  port: number;
}

/** "ip:port" with the port required (1-65535), blanks around it ignored. */
export function parsePairingTarget(text: string): PairingTarget | null {
  const match = /^\s*([\d.]+):(\d{1,5})\s*$/.exec(text);
  if (!match || !isIpv4(match[1])) return null;
  const port = Number(match[2]);
  return port >= 1 && port <= 65535 ? { ip: match[1], port } : null;
}

/** What the code field keeps of a typed text: its digits, at most six. */
export function codeFieldValue(text: string): string {
  return text.replace(/\D/g, "").slice(0, 6);
}

export function isPairingCode(code: string): boolean {
  return /^\d{6}$/.test(code);
}
