export interface SessionRecord {
  v: 1;
  server: string;
  access_token: string | null;
  access_expires_at: number;
  refresh_token: string | null;
  refresh_expires_at: number;
}

export const FRESH_MARGIN_MS = 60_000;
export const DEFAULT_REFRESH_LIFETIME_S = 43_200;
export const REFRESH_TOKEN_PREFIX: string = import.meta.env.VITE_REFRESH_TOKEN_PREFIX ?? "trt";

export function isRefreshTokenForm(value: unknown, prefix: string = REFRESH_TOKEN_PREFIX): value is string {
  return (
    typeof value === "string" &&
    value.length === 46 &&
    value.startsWith(prefix) &&
    prefix.length === 3 &&
    /^[A-Za-z0-9_-]{43}$/.test(value.slice(3))
  );
}

/** The record's JSON text, keys in their fixed order. */
export function recordText(record: SessionRecord): string {
  return JSON.stringify({
    v: 1,
    server: record.server,
    access_token: record.access_token,
    access_expires_at: record.access_expires_at,
    refresh_token: record.refresh_token,
    refresh_expires_at: record.refresh_expires_at,
  });
}

/** Reads a stored text back; anything that breaks an invariant gives null. */
export function parseRecord(text: string, prefix: string = REFRESH_TOKEN_PREFIX): SessionRecord | null {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (!value || typeof value !== "object") return null;
  const r = value as Record<string, unknown>;
  if (r.v !== 1) return null;
  if (typeof r.server !== "string" || r.server === "") return null;
  if (typeof r.access_expires_at !== "number" || !Number.isFinite(r.access_expires_at)) return null;
  if (typeof r.refresh_expires_at !== "number" || !Number.isFinite(r.refresh_expires_at)) return null;
  const access = r.access_token;
  if (!(access === null || (typeof access === "string" && access !== ""))) return null;
  const refresh = r.refresh_token;
  if (!(refresh === null || isRefreshTokenForm(refresh, prefix))) return null;
  if (access === null && refresh === null) return null;
  return {
    v: 1,
    server: r.server,
    access_token: access,
    access_expires_at: r.access_expires_at,
    refresh_token: refresh,
    refresh_expires_at: r.refresh_expires_at,
  };
}
