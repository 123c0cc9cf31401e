// Shared moves of the console journeys: TVs in the fake shell, the tab bar,
// held commands and events delivered in one go.
import type { Page } from "playwright-core";
import type { CommandName, DeviceEntry } from "../src/bridge/types";
import { tvProps } from "../test/fakes/fake-backend.mjs";
import type { Session } from "./harness";
import { button, id } from "./wizard-bed";

export const tv = (n: number, model = `TV ${n}`): DeviceEntry => ({
  serial: `192.168.1.${n}:5555`,
  transport: "tcp",
  state: "device",
  model,
});

/** TVs adb lists over USB at start, each with its properties. */
export function listTvs(s: Session, devices: DeviceEntry[]): void {
  s.backend.state.platform = { ...s.backend.state.platform, usb: true };
  for (const device of devices) s.backend.addTv(device, tvProps(device.serial, device.model));
}

export async function openTab(page: Page, tab: keyof typeof id.ws.nav, t = id): Promise<void> {
  await page
    .getByRole("navigation", { name: t.ws.back })
    .getByRole("button", { name: t.ws.nav[tab], exact: true })
    .click();
  await page.getByRole("heading", { name: t.ws.nav[tab], exact: true, level: 1 }).waitFor();
}

/** A gate a scripted command waits at until the test opens it. */
export function gate() {
  let open!: () => void;
  const opened = new Promise<void>((resolve) => (open = resolve));
  return { opened, open };
}

/** Delivers every payload to every subscriber of the event in one task of the page. */
export async function deliverAtOnce(s: Session, event: string, payloads: unknown[]): Promise<void> {
  const ids = [...s.backend.subscriptions].filter(([, name]) => name === event).map(([key]) => key);
  await s.page.evaluate(
    ([subscribers, name, list]) => {
      const sink = (window as unknown as { __tarselEvents: { deliver(i: number, n: string, p: unknown): void } })
        .__tarselEvents;
      for (const payload of list as unknown[])
        for (const subscriber of subscribers as number[]) sink.deliver(subscriber, name as string, payload);
    },
    [ids, event, payloads] as const,
  );
}

export const callsOf = <C extends CommandName>(s: Session, cmd: C) => s.backend.argsOf(cmd);

/** The history as stored in the page. */
export async function storedHistory(page: Page): Promise<Array<Record<string, string>>> {
  return page.evaluate(() => JSON.parse(localStorage.getItem("tarsel.history.v1") ?? "[]"));
}

export async function confirm(page: Page, title: string, label: string): Promise<void> {
  const dialog = page.getByRole("dialog", { name: title });
  await dialog.waitFor();
  await dialog.getByRole("button", { name: label, exact: true }).click();
  await dialog.waitFor({ state: "hidden" });
}

export { button };
