import type { ReleaseRecord } from "../bridge/types";

/** The app version the server and the report use: the version name, else the decimal code. */
export function appVersionOf(release: Pick<ReleaseRecord, "version_name" | "version_code"> | null): string {
  if (!release) return "";
  return release.version_name ?? String(release.version_code);
}
