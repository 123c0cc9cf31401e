// Which account a stored sign-in belongs to. The session record names only
// the server, so the last typed sign-in's account is kept beside it in the
// page's local storage, as a fingerprint rather than the address itself.
import { stripBase } from "../api/request";
import { pageStorage, type StorageLike } from "../shared/pageStorage";

export const ACCOUNT_KEY = "tarsel.account.v1";

/** SHA-256 of the e-mail address as the server compares it (trimmed, lower case), in hex. */
export async function accountFingerprint(email: string): Promise<string> {
  const bytes = new TextEncoder().encode(email.trim().toLowerCase());
  const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
  return Array.from(digest, (byte) => byte.toString(16).padStart(2, "0")).join("");
}

/** Notes a typed sign-in; a failing write leaves the account unknown at the next start. */
export function rememberAccount(server: string, account: string, storage: StorageLike | null = pageStorage()): void {
  try {
    storage?.setItem(ACCOUNT_KEY, JSON.stringify({ server: stripBase(server), account }));
  } catch {
    // Storage full or unreachable.
  }
}

/** The account of the last typed sign-in to this server, or null when unknown. */
export function rememberedAccount(server: string, storage: StorageLike | null = pageStorage()): string | null {
  try {
    const value: unknown = JSON.parse(storage?.getItem(ACCOUNT_KEY) ?? "null");
    if (!value || typeof value !== "object") return null;
    const { server: noted, account } = value as { server?: unknown; account?: unknown };
    return noted === stripBase(server) && typeof account === "string" ? account : null;
  } catch {
    return null;
  }
}
