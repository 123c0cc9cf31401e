// One install run: register every TV one after another, provision them all in
// one batch, then report each registered TV to the server.
import { CLIENT_IDENT, type InstallerApiClient, type Property, type Room } from "../api/client";
import { ApiError } from "../api/request";
import type { BackendBridge } from "../bridge/backend";
import type { DeviceEntry, ProvisionJob, ProvisionResult, ReleaseRecord, StepRecord } from "../bridge/types";
import { recordError } from "../diag/errors";
import { errorText } from "../shared/errorText";
import { appVersionOf } from "./appVersion";
import {
  journalRecord,
  newTv,
  withStep,
  withTv,
  type InstallJournal,
  type JournalRun,
  type JournalTv,
} from "./journal";
import { reportSteps } from "./reportSteps";
import type { WizardAction } from "./state";

export interface LiveEntry {
  step: string;
  command: string;
  since: number;
}

export interface InstallDeps {
  bridge: Pick<BackendBridge, "props" | "provisionBatch">;
  client: Pick<InstallerApiClient, "provision" | "report">;
  journal: Pick<InstallJournal, "owner" | "save">;
  dispatch: (action: WizardAction) => void;
  setLive: (serial: string, entry: LiveEntry | null) => void;
  newKey: () => string;
  now: () => number;
}

export interface InstallInput {
  property: Property;
  release: ReleaseRecord;
  apkPath: string;
  /** The connected TVs when the run started; a TV connected later takes no part. */
  devices: readonly DeviceEntry[];
  assignments: Readonly<Record<string, string>>;
  rooms: readonly Room[];
  concurrency: number;
}

interface Registration {
  deviceId: string;
  provisionId: string;
  activationCode: string;
  installId: string;
}

/** The step record of a TV whose batch never ran. */
export function batchFailureRecord(error: string): StepRecord {
  return { id: "install", status: "fail", code: "unknown", ...(error ? { detail: error } : {}), duration_ms: 0 };
}

const registerCode = (error: unknown) =>
  error instanceof ApiError && error.status === 409 ? "room_not_contracted" : "register_failed";
const registerErrorText = (error: unknown) =>
  error instanceof ApiError ? `${error.status} ${error.code}` : errorText(error) || String(error);

/**
 * Sends one TV's provisioning report under the given idempotency key (a new
 * one when none is given); a failure is recorded and shown on its card and
 * in the report. Answers whether the server took it.
 */
export async function sendReport(
  deps: { client: Pick<InstallerApiClient, "report">; dispatch: InstallDeps["dispatch"]; newKey: () => string },
  serial: string,
  registration: { deviceId: string; provisionId: string },
  records: readonly StepRecord[],
  appVersion: string,
  key: string = deps.newKey(),
): Promise<boolean> {
  try {
    await deps.client.report(
      registration.deviceId,
      { provision_id: registration.provisionId, steps: reportSteps(records), app_version: appVersion },
      key,
    );
    deps.dispatch({ type: "reportResult", serial, sent: true });
    return true;
  } catch (error) {
    recordError("report", registerErrorText(error));
    deps.dispatch({ type: "reportResult", serial, sent: false });
    return false;
  }
}

/** The journal of one run: every change is written before the page goes on. */
function runLog(deps: InstallDeps, input: InstallInput, serials: readonly string[]) {
  const roomNumber = (roomId: string | undefined) => input.rooms.find((room) => room.id === roomId)?.number ?? "";
  let run: JournalRun = {
    v: 1,
    id: deps.newKey(),
    server: deps.journal.owner?.server ?? "",
    account: deps.journal.owner?.account ?? null,
    startedAt: deps.now(),
    property: input.property,
    release: { version_code: input.release.version_code, version_name: input.release.version_name ?? null },
    finished: false,
    tvs: serials.map((serial) =>
      newTv(serial, input.assignments[serial] ?? null, roomNumber(input.assignments[serial])),
    ),
  };
  let warned = false;
  const write = () => {
    if (!deps.journal.save(run) && !warned) {
      warned = true;
      recordError("journal", "the install journal could not be written");
    }
  };
  write();
  return {
    tv(serial: string, change: (tv: JournalTv) => JournalTv) {
      run = withTv(run, serial, change);
      write();
    },
    finish() {
      run = { ...run, finished: true };
      write();
    },
  };
}

/** Runs the whole install; answers the batch's error text when it failed as a whole. */
export async function runInstall(deps: InstallDeps, input: InstallInput): Promise<string | null> {
  const { dispatch } = deps;
  const appVersion = appVersionOf(input.release);
  const serials = input.devices.map((device) => device.serial);
  const registrations = new Map<string, Registration>();
  const registerRecords = new Map<string, StepRecord>();
  let batchError: string | null = null;
  const log = runLog(deps, input, serials);
  // What the journal never holds: a TV's activation code and install id.
  const secretsOf = (serial: string) => {
    const registration = registrations.get(serial);
    return registration ? [registration.activationCode, registration.installId] : [];
  };
  const logStep = (serial: string, step: StepRecord) =>
    log.tv(serial, (tv) => withStep(tv, journalRecord(step, secretsOf(serial))));
  dispatch({ type: "installStarted", serials });
  try {
    for (const serial of serials) {
      const started = deps.now();
      let record: StepRecord;
      log.tv(serial, (tv) => ({ ...tv, registering: true }));
      try {
        const props = await deps.bridge.props(serial);
        log.tv(serial, (tv) => ({ ...tv, props }));
        const answer = await deps.client.provision(
          {
            property_id: input.property.id,
            room_id: input.assignments[serial],
            install_id: deps.newKey(),
            device: {
              serial: props.serial,
              model: props.model,
              android_version: props.androidVersion,
              app_version: appVersion,
            },
            client: CLIENT_IDENT,
          },
          deps.newKey(),
        );
        registrations.set(serial, {
          deviceId: answer.device.id,
          provisionId: answer.provision_id,
          activationCode: answer.activation.code,
          installId: answer.activation.install_id,
        });
        log.tv(serial, (tv) => ({
          ...tv,
          registration: { deviceId: answer.device.id, provisionId: answer.provision_id },
        }));
        record = { id: "register", status: "ok", duration_ms: Math.round(deps.now() - started) };
      } catch (error) {
        recordError("register", registerErrorText(error));
        record = {
          id: "register",
          status: "fail",
          code: registerCode(error),
          duration_ms: Math.round(deps.now() - started),
        };
      }
      registerRecords.set(serial, record);
      log.tv(serial, (tv) => ({ ...withStep(tv, record), registering: false }));
      dispatch({ type: "stepResult", serial, step: record });
    }

    const jobs: ProvisionJob[] = serials.map((serial) => {
      const roomId = input.assignments[serial];
      const registration = registrations.get(serial);
      return {
        serial,
        roomId,
        roomNumber: input.rooms.find((room) => room.id === roomId)?.number ?? "",
        apkPath: input.apkPath,
        activationCode: registration?.activationCode ?? null,
        installId: registration?.installId ?? null,
        apkVersionCode: input.release.version_code,
      };
    });

    let results: ProvisionResult[] = [];
    try {
      results = await deps.bridge.provisionBatch(
        jobs,
        input.concurrency,
        (event) => {
          logStep(event.serial, event.step);
          dispatch({ type: "stepResult", serial: event.serial, step: event.step });
        },
        (event) => deps.setLive(event.serial, { step: event.step, command: event.command, since: deps.now() }),
      );
    } catch (error) {
      batchError = errorText(error) || "unknown";
      recordError("install", batchError);
    }

    const bySerial = new Map(results.map((result) => [result.serial, result]));
    for (const serial of serials) {
      const result = bySerial.get(serial);
      const register = registerRecords.get(serial)!;
      let steps = result?.steps ?? [];
      if (!result || (!result.ok && !steps.some((step) => step.status === "fail"))) {
        // The batch never answered for this TV, or its job broke off before any
        // step: it ends failed, and the server hears so.
        const failed = batchFailureRecord(result ? "" : (batchError ?? ""));
        dispatch({ type: "stepResult", serial, step: failed });
        steps = [...steps, failed];
      }
      const records = [...steps, register];
      const registration = registrations.get(serial);
      const key = registration ? deps.newKey() : null;
      const kept = records.map((step) => journalRecord(step, secretsOf(serial)));
      log.tv(serial, (tv) => ({
        ...tv,
        steps: kept,
        props: result?.props ?? tv.props,
        done: true,
        report: key ? { key, sent: false } : null,
      }));
      if (registration && key) {
        const sent = await sendReport(deps, serial, registration, records, appVersion, key);
        if (sent) log.tv(serial, (tv) => ({ ...tv, report: { key, sent: true } }));
      }
      dispatch({
        type: "deviceDone",
        serial,
        ok: !records.some((record) => record.status === "fail"),
        props: result?.props ?? null,
        deviceId: registration?.deviceId ?? null,
        pairingCode: registration?.activationCode ?? null,
        provisionId: registration?.provisionId ?? null,
      });
    }
    log.finish();
  } catch (error) {
    batchError = errorText(error) || "unknown";
    recordError("install", batchError);
  } finally {
    for (const serial of serials) deps.setLive(serial, null);
    dispatch({ type: "installFinished" });
  }
  return batchError;
}
