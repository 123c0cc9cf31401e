// The installed launcher app against the chosen release: version codes only.
import type { DeviceOverview, ReleaseRecord } from "../bridge/types";

export type VersionRelation = "not_installed" | "same" | "update_available" | "tv_newer";

export function versionRelation(installed: DeviceOverview["installed"], releaseCode: number): VersionRelation {
  if (!installed) return "not_installed";
  if (installed.versionCode === releaseCode) return "same";
  return installed.versionCode < releaseCode ? "update_available" : "tv_newer";
}

/** The version name, or the code as text when there is none. */
export function versionLabel(name: string | null | undefined, code: number): string {
  return name ? name : String(code);
}

/** The history's version text of an install: "2.4.1 (241)". */
export function releaseVersionText(release: Pick<ReleaseRecord, "version_name" | "version_code">): string {
  return `${versionLabel(release.version_name, release.version_code)} (${release.version_code})`;
}
