// Figures, not limits: the console with 64 TVs and a batch whose outcomes
// arrive in bursts, and the history at its 500-entry cap. Printed per run.
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { type Bed } from "./harness";
import { gate, listTvs, openTab, storedHistory } from "./console-bed";
import { button, id, useWizardBed, WizardBed } from "./wizard-bed";

let bed: Bed;
let wb: WizardBed;
useWizardBed((started, pages) => {
  bed = started;
  wb = pages;
});

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value: number) => `${value.toFixed(2)} ms`;

type Action =
  { kind: "deliver"; ids: number[]; payloads: unknown[] } | { kind: "click" } | { kind: "filter"; value: string };

/** Runs an action in the page: the time until it was handled, and until the frame after it was painted. */
async function timeToPaint(page: Page, action: Action): Promise<{ handled: number; painted: number }> {
  return page.evaluate(async (act) => {
    const start = performance.now();
    if (act.kind === "deliver") {
      const sink = (window as unknown as { __tarselEvents: { deliver(i: number, n: string, p: unknown): void } })
        .__tarselEvents;
      for (const payload of act.payloads)
        for (const subscriber of act.ids) sink.deliver(subscriber, "workspace://action", payload);
    } else if (act.kind === "click") {
      document.querySelector<HTMLInputElement>("input[type=checkbox]")!.click();
    } else {
      const select = document.querySelector("select")!;
      Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value")!.set!.call(select, act.value);
      select.dispatchEvent(new Event("change", { bubbles: true }));
    }
    // React renders a discrete event's update before the event returns.
    const handled = performance.now() - start;
    await new Promise<void>((done) => requestAnimationFrame(() => setTimeout(done, 0)));
    return { handled, painted: performance.now() - start };
  }, action);
}

describe("console benchmark", () => {
  it("renders a 64-TV batch arriving in bursts and filters a full history", async () => {
    const s = await wb.open();
    const tvs = Array.from({ length: 64 }, (_, i) => ({
      serial: `10.0.${Math.floor(i / 250)}.${(i % 250) + 2}:5555`,
      transport: "tcp" as const,
      state: "device" as const,
      model: `Room ${100 + i} TV`,
    }));
    listTvs(s, tvs);
    const release = gate();
    const finished = gate();
    const burstTimes: Array<{ handled: number; painted: number }> = [];
    s.backend.script("workspace_batch", async (args) => {
      await release.opened;
      const ids = [...s.backend.subscriptions].filter(([, name]) => name === "workspace://action").map(([key]) => key);
      const outcomes = (args.serials as string[]).map((serial, i) => ({
        serial,
        status: i % 9 === 0 ? ("fail" as const) : ("ok" as const),
        code: i % 9 === 0 ? "offline" : undefined,
      }));
      for (let burst = 0; burst < 8; burst += 1) {
        const payloads = outcomes
          .slice(burst * 8, burst * 8 + 8)
          .map((outcome) => ({ outcome, batchId: args.batchId }));
        burstTimes.push(await timeToPaint(s.page, { kind: "deliver", ids, payloads }));
      }
      finished.open();
      return outcomes;
    });
    await s.page.goto(bed.pageUrl);
    await s.page.getByRole("heading", { name: `${id.ws.tv.connected} (64)` }).waitFor();
    await openTab(s.page, "install");
    await button(s.page, id.ws.multi).click();
    const selectAll = s.page.getByRole("checkbox", { name: id.ws.batch.selectAll });
    await selectAll.check();
    await s.page.getByText(id.ws.batch.selected.replace("{n}", "64")).waitFor();

    // A click on select-all re-renders all 64 rows; measured to the next painted frame.
    const clicks: Array<{ handled: number; painted: number }> = [];
    for (let i = 0; i < 10; i += 1) clicks.push(await timeToPaint(s.page, { kind: "click" }));
    await s.page.getByText(id.ws.batch.selected.replace("{n}", "64")).waitFor();

    await button(s.page, id.ws.batch.launcherOn).click();
    release.open();
    await finished.opened;
    await expect.poll(async () => (await storedHistory(s.page)).length).toBe(64);

    // The history at its cap, filtered by one TV and back.
    const entries = Array.from({ length: 520 }, (_, i) => ({
      id: `b${i}`,
      at: new Date(Date.UTC(2026, 0, 1) + i * 60_000).toISOString(),
      serial: tvs[i % 64].serial,
      deviceName: tvs[i % 64].model,
      ip: tvs[i % 64].serial.split(":")[0],
      action: "reboot",
      result: i % 7 === 0 ? "failed" : "ok",
      ...(i % 7 === 0 ? { code: "offline" } : {}),
    }));
    await s.page.evaluate(
      (list) => localStorage.setItem("tarsel.history.v1", JSON.stringify(list.slice(0, 500))),
      entries,
    );
    await s.page.reload();
    await openTab(s.page, "history");
    const items = s.page.getByRole("list", { name: id.ws.nav.history }).getByRole("listitem");
    await expect.poll(() => items.count()).toBe(500);
    const filters: Array<{ handled: number; painted: number }> = [];
    for (let i = 0; i < 6; i += 1)
      filters.push(await timeToPaint(s.page, { kind: "filter", value: i % 2 === 0 ? tvs[i].serial : "" }));
    await expect.poll(() => items.count()).toBe(500);

    const figures = (label: string, times: Array<{ handled: number; painted: number }>, per = 1) => {
      const handled = times.map((t) => t.handled / per);
      const painted = times.map((t) => t.painted / per);
      return `  ${label}: handled median ${ms(median(handled))} (max ${ms(Math.max(...handled))}), to the painted frame median ${ms(median(painted))}`;
    };
    console.log(
      [
        "console benchmark (headless Chromium, this run):",
        figures("64-TV batch in 8 bursts of 8, per outcome", burstTimes, 8),
        figures("select-all click over 64 rows", clicks),
        figures("history of 500, filter change", filters),
      ].join("\n"),
    );
  });
});
