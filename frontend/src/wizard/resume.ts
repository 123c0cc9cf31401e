// At sign-in: the runs that the journal holds for this account are finished
// off. An interrupted run's unfinished steps are failed as interrupted, every
// report the server has not taken is sent (under the key it was first tried
// with), and the newest run is shown on the report step.
import type { InstallerApiClient } from "../api/client";
import { ApiError } from "../api/request";
import { appVersionOf } from "./appVersion";
import {
  interruptedSerials,
  reportDue,
  sealInterrupted,
  withTv,
  type InstallJournal,
  type JournalRun,
} from "./journal";
import { sendReport } from "./runInstall";
import { freshRun, type DeviceRun, type WizardAction } from "./state";

export interface ResumeDeps {
  client: Pick<InstallerApiClient, "report">;
  journal: Pick<InstallJournal, "ownRuns" | "save">;
  dispatch: (action: WizardAction) => void;
  newKey: () => string;
}

/** A journal run as the wizard's runs, in run order. */
export function deviceRuns(run: JournalRun): Record<string, DeviceRun> {
  const runs: Record<string, DeviceRun> = {};
  for (const tv of run.tvs) {
    runs[tv.serial] = {
      ...freshRun(),
      steps: tv.steps,
      props: tv.props,
      deviceId: tv.registration?.deviceId ?? null,
      provisionId: tv.registration?.provisionId ?? null,
      done: tv.done,
      ok: tv.done && !tv.steps.some((step) => step.status === "fail"),
      roomId: tv.roomId,
      roomNumber: tv.roomNumber,
      reportSent: tv.registration ? !reportDue(tv) : null,
    };
  }
  return runs;
}

/**
 * Finishes off the signed-in account's runs; answers once every report had
 * its try. Only the newest run is shown, so only its TVs hear of the reports.
 */
export async function resumeRuns(deps: ResumeDeps): Promise<void> {
  const runs = deps.journal.ownRuns().map(sealInterrupted);
  if (runs.length === 0) return;
  for (const run of runs) deps.journal.save(run);
  const shown = runs[runs.length - 1];
  deps.dispatch({
    type: "runRecovered",
    property: shown.property,
    runs: deviceRuns(shown),
    recovered: { release: shown.release, interrupted: interruptedSerials(shown) },
  });
  const quiet = () => undefined;
  for (let run of runs) {
    const dispatch = run === shown ? deps.dispatch : quiet;
    for (const tv of run.tvs) {
      if (!reportDue(tv) || !tv.registration) continue;
      const key = tv.report?.key ?? deps.newKey();
      run = withTv(run, tv.serial, (item) => ({ ...item, report: { key, sent: false } }));
      deps.journal.save(run);
      let expired = false;
      const sent = await sendReport(
        {
          client: {
            report: (...args) =>
              deps.client.report(...args).catch((error: unknown) => {
                expired = error instanceof ApiError && error.code === "SESSION_EXPIRED";
                throw error;
              }),
          },
          dispatch,
          newKey: deps.newKey,
        },
        tv.serial,
        tv.registration,
        tv.steps,
        appVersionOf(run.release),
        key,
      );
      if (sent) {
        run = withTv(run, tv.serial, (item) => ({ ...item, report: { key, sent: true } }));
        deps.journal.save(run);
      }
      // The next sign-in tries again.
      if (expired) return;
    }
  }
}
