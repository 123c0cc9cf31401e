import { invoke } from "../bridge/ipc";
import type { StepRecord } from "../bridge/types";
import { recentErrors } from "./errors";
import { DiagnosticsReport, platformWord, type DiagnosticsTv } from "./report";

export interface WizardDiagnosticsSource {
  step: string;
  devices: Array<{ serial: string; model?: string | null }>;
  runs: Record<
    string,
    { props?: { model?: string | null; androidVersion?: string | null } | null; steps: StepRecord[] } | undefined
  >;
  release: { version_name?: string | null; version_code: number } | null;
}

export interface ConsoleDiagnosticsSource {
  devices: Array<{ serial: string; state: string; model?: string | null }>;
  overview: {
    serial: string;
    model?: string | null;
    androidVersion?: string | null;
    app?: { versionName?: string | null; versionCode: number } | null;
  } | null;
  history: Array<{ at: string; serial: string; action: string; result: string; code?: string | null }>;
}

async function installerVersion(): Promise<string> {
  try {
    const reply = await invoke("app_version");
    return reply?.versionName || "unknown";
  } catch {
    return "unknown";
  }
}

function environment() {
  const userAgent = typeof navigator === "undefined" ? undefined : navigator.userAgent;
  return { platform: platformWord(userAgent), userAgent: userAgent ?? "" };
}

export async function wizardDiagnostics(source: WizardDiagnosticsSource): Promise<string> {
  const tvs: DiagnosticsTv[] = source.devices.map((device) => {
    const run = source.runs[device.serial];
    return {
      serial: device.serial,
      model: run?.props?.model || device.model || null,
      androidVersion: run?.props?.androidVersion ?? null,
      appVersion: null,
      steps: run ? run.steps : null,
    };
  });
  const release = source.release
    ? `release ${source.release.version_name || "-"} (${source.release.version_code})`
    : "release -";
  return DiagnosticsReport({
    installerVersion: await installerVersion(),
    ...environment(),
    context: "wizard",
    tvs,
    notes: [`wizard step: ${source.step}`, release],
    errors: recentErrors(),
  });
}

export async function consoleDiagnostics(source: ConsoleDiagnosticsSource): Promise<string> {
  const tvs: DiagnosticsTv[] = source.devices.map((device) => {
    const overview = source.overview?.serial === device.serial ? source.overview : null;
    if (overview) {
      return {
        serial: `${device.serial} (${device.state})`,
        model: overview.model ?? null,
        androidVersion: overview.androidVersion ?? null,
        appVersion: overview.app ? `${overview.app.versionName || "-"} (${overview.app.versionCode})` : "not installed",
      };
    }
    return {
      serial: `${device.serial} (${device.state})`,
      model: device.model ?? null,
      androidVersion: null,
      appVersion: null,
    };
  });
  const notes = source.history
    .slice(0, 10)
    .map(
      (entry) => [entry.at, entry.serial, entry.action, entry.result].join(" ") + (entry.code ? ` ${entry.code}` : ""),
    );
  return DiagnosticsReport({
    installerVersion: await installerVersion(),
    ...environment(),
    context: "workspace",
    tvs,
    notes,
    errors: recentErrors(),
  });
}
