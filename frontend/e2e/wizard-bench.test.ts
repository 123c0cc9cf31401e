// Benchmark, not a timed test: the install step with 8 TVs receiving 2,000
// step and progress events in bursts. Prints the scripting time per event, the
// time from the last event to its text on screen, and how long clicks wait
// for the page while the events pour in.
import { describe, expect, it } from "vitest";
import type { DeviceEntry } from "../src/bridge/types";
import { type Bed } from "./harness";
import { button, id, walkToInstall, useWizardBed, WizardBed } from "./wizard-bed";

let bed: Bed;
let wb: WizardBed;
useWizardBed((started, pages) => {
  bed = started;
  wb = pages;
});

const TVS: DeviceEntry[] = Array.from({ length: 8 }, (_, i) => ({
  serial: `192.168.1.${20 + i}:5555`,
  transport: "tcp",
  state: "device",
  model: `TV ${i + 1}`,
}));
const EVENTS = 2000;
const BURST = 50;
const STEPS = ["props", "precheck", "install", "device_owner", "grant", "launch", "verify"];
const COMMANDS = [
  "getprop",
  "dumpsys account",
  "install",
  "dpm set-device-owner",
  "pm grant",
  "am start",
  "cmd package resolve-activity",
];

const median = (values: number[]) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length ? sorted[Math.floor(sorted.length / 2)] : NaN;
};

describe("benchmark", () => {
  it("install step under 2,000 events for 8 TVs", { timeout: 120_000 }, async () => {
    const s = await wb.open();
    bed.mock.state.rooms["p-1"] = TVS.map((_, i) => ({
      id: `r-${i}`,
      number: String(100 + i),
      installable: true,
      devices: [],
    }));
    await walkToInstall(
      s,
      bed.pageUrl,
      TVS,
      TVS.map((_, i) => `r-${i}`),
    );

    let finish!: () => void;
    const started = new Promise<void>((ok) => (finish = ok));
    let release!: () => void;
    s.backend.script("provision_batch", async (args) => {
      finish();
      await new Promise<void>((ok) => (release = ok));
      return args.jobs.map((job: { serial: string }) => ({ serial: job.serial, props: null, steps: [], ok: true }));
    });
    await button(s.page, id.install.start).click();
    await started;
    const subscription = (event: string) => [...s.backend.subscriptions].find(([, name]) => name === event)![0];
    const ids = { step: subscription("provision://step"), progress: subscription("provision://progress") };

    // The events, made up front: progress before each step of each TV, in turns.
    const events: Array<[number, string, unknown]> = [];
    for (let n = 0; events.length < EVENTS - 1; n += 1) {
      const tv = TVS[n % TVS.length].serial;
      const k = Math.floor(n / TVS.length) % STEPS.length;
      events.push(
        n % 2 === 0
          ? [ids.progress, "provision://progress", { serial: tv, step: STEPS[k], command: `${COMMANDS[k]} #${n}` }]
          : [ids.step, "provision://step", { serial: tv, step: { id: STEPS[k], status: "ok", duration_ms: n } }],
      );
    }
    // The last one shows a text of its own: a time-out naming its command.
    events.push([
      ids.step,
      "provision://step",
      {
        serial: TVS[7].serial,
        step: {
          id: "verify",
          status: "fail",
          code: "timeout",
          command: "bench-last-command",
          timeout_secs: 30,
          duration_ms: 30_000,
        },
      },
    ]);

    await s.page.evaluate(() => {
      const w = window as unknown as { __clickWaits: number[] };
      w.__clickWaits = [];
      document.addEventListener("click", (e) => w.__clickWaits.push(performance.now() - e.timeStamp), {
        capture: true,
      });
    });
    const running = s.page.evaluate(
      async ([all, burst]) => {
        const sink = (
          window as unknown as { __tarselEvents: { deliver(id: number, name: string, payload: unknown): void } }
        ).__tarselEvents;
        // A task posted after the deliveries runs after the render they scheduled.
        const afterRender = () =>
          new Promise<void>((ok) => {
            const channel = new MessageChannel();
            channel.port1.onmessage = () => ok();
            channel.port2.postMessage(null);
          });
        let busy = 0;
        let last = 0;
        for (let i = 0; i < all.length; i += burst) {
          const t0 = performance.now();
          for (const [sub, name, payload] of all.slice(i, i + burst))
            sink.deliver(sub as number, name as string, payload);
          last = performance.now();
          await afterRender();
          busy += performance.now() - t0;
          if (i + burst < all.length) await new Promise((ok) => setTimeout(ok, 25));
        }
        // From the last event to its text on screen (the frame that shows it).
        const shown = await new Promise<number>((ok) => {
          const check = () =>
            document.body.textContent?.includes("bench-last-command")
              ? requestAnimationFrame(() => ok(performance.now()))
              : requestAnimationFrame(check);
          check();
        });
        return { busy, toScreen: shown - last };
      },
      [events, BURST] as const,
    );
    // Clicks on the step title while the events arrive.
    const box = (await s.page.getByRole("heading", { name: id.steps.install, exact: true }).boundingBox())!;
    let clicking = true;
    void running.finally(() => (clicking = false));
    while (clicking) {
      await s.page.mouse.click(box.x + 5, box.y + box.height / 2);
      await new Promise((ok) => setTimeout(ok, 10));
    }
    const { busy, toScreen } = await running;
    const waits: number[] = await s.page.evaluate(() => (window as unknown as { __clickWaits: number[] }).__clickWaits);
    release();
    await s.page.getByText(id.install.running).waitFor({ state: "detached" });

    const perEvent = (busy / EVENTS) * 1000;
    console.log(
      [
        `install step, ${TVS.length} TVs, ${EVENTS} events in bursts of ${BURST}:`,
        `  scripting time per event (delivery and render): ${perEvent.toFixed(1)} µs`,
        `  last event to its text on screen: ${toScreen.toFixed(1)} ms`,
        `  clicks during the events: ${waits.length}, median wait ${median(waits).toFixed(1)} ms, worst ${Math.max(...waits).toFixed(1)} ms (one frame: 16.7 ms)`,
      ].join("\n"),
    );
    expect(waits.length).toBeGreaterThan(0);
  });
});
