// Shared moves of the wizard journeys: a signed-in window at the property step,
// TVs in the fake shell, and the steps walked through with the footer.
import type { Page } from "playwright-core";
import { afterAll, afterEach, beforeAll, expect } from "vitest";
import type { DeviceEntry } from "../src/bridge/types";
import { dictionaries, type Lang } from "../src/i18n/texts";
import { tvProps } from "../test/fakes/fake-backend.mjs";
import { openApp, startBed, violations, type Bed, type Session } from "./harness";

export const id = dictionaries.id;
export const en = dictionaries.en;

export const TV1: DeviceEntry = { serial: "192.168.1.7:5555", transport: "tcp", state: "device", model: "BRAVIA 4K" };
export const TV2: DeviceEntry = {
  serial: "192.168.1.8:5555",
  transport: "tcp",
  state: "device",
  model: "Philips 55PUS",
};

export const ROOMS = [
  { id: "r-101", number: "101", room_type: "Deluxe", installable: true, devices: [] },
  { id: "r-9", number: "9", room_type: "", installable: true, devices: [{ id: "d-7" }] },
  { id: "r-102", number: "102", installable: false, devices: [{ id: "d-0" }] },
];

/** The usual set-up of a browser test file: one bed for the whole file, and
 * every window opened by a test closed after it. */
export function useWizardBed(ready: (bed: Bed, pages: WizardBed) => void): void {
  let bed: Bed | undefined;
  let pages: WizardBed | undefined;
  beforeAll(async () => {
    bed = await startBed();
    pages = new WizardBed(bed);
    ready(bed, pages);
  });
  afterAll(async () => {
    await bed?.close();
  });
  afterEach(async () => {
    await pages?.closeAll();
  });
}

export class WizardBed {
  sessions: Session[] = [];
  constructor(readonly bed: Bed) {}

  /** A window whose keychain holds a fresh session; the mock knows rooms and TVs. */
  async open(viewport?: { width: number; height: number }): Promise<Session> {
    const s = await openApp(this.bed, viewport);
    this.sessions.push(s);
    this.bed.mock.state.rooms["p-1"] = structuredClone(ROOMS);
    const tokens = this.bed.mock.issue();
    s.backend.state.keychain = JSON.stringify({
      v: 1,
      server: this.bed.mockUrl,
      access_token: tokens.access_token,
      access_expires_at: Date.now() + 3_600_000,
      refresh_token: tokens.refresh_token,
      refresh_expires_at: Date.now() + 43_200_000,
    });
    return s;
  }

  async closeAll(): Promise<void> {
    for (const s of this.sessions) {
      expect(s.problems).toEqual([]);
      expect(await violations(s.page)).toEqual([]);
      await s.context.close();
    }
    this.sessions = [];
    this.bed.mock.clearFaults();
    this.bed.mock.log.length = 0;
  }
}

export const button = (page: Page, name: string | RegExp) =>
  page.getByRole("button", { name, exact: typeof name === "string" });
export const heading = (page: Page, name: string) => page.getByRole("heading", { name, exact: true });

/** From the console to the wizard's property step. */
export async function startWizard(s: Session, pageUrl: string, t = id): Promise<void> {
  await s.page.goto(pageUrl);
  await button(s.page, t.ws.tv.provisioning).click();
  await heading(s.page, t.steps.hotel).waitFor();
}

export async function next(page: Page, step: string, t = id): Promise<void> {
  await button(page, t.common.next).click();
  await heading(page, t.steps[step as keyof typeof t.steps]).waitFor();
}

export async function chooseProperty(page: Page, name = "Hotel Melati"): Promise<void> {
  await page.getByRole("button", { name: new RegExp(name) }).click();
  await page.getByRole("button", { name: new RegExp(name), pressed: true }).waitFor();
}

/** Adds TVs the fake shell knows (for device_props) and connects each by address. */
export async function connectByAddress(s: Session, devices: DeviceEntry[], t = id): Promise<void> {
  for (const device of devices) {
    s.backend.state.props[device.serial] = tvProps(device.serial, device.model);
    await s.page.getByLabel(t.connect.ip, { exact: true }).fill(device.serial);
    await button(s.page, t.connect.connect).click();
    await s.page.getByText(device.serial, { exact: true }).first().waitFor();
  }
}

/** Property → connect → release (downloaded) → rooms assigned in order → install. */
export async function walkToInstall(
  s: Session,
  pageUrl: string,
  devices: DeviceEntry[],
  rooms: string[],
): Promise<void> {
  await startWizard(s, pageUrl);
  await chooseProperty(s.page);
  await next(s.page, "survey");
  await next(s.page, "connect");
  await connectByAddress(s, devices);
  await next(s.page, "release");
  await button(s.page, id.release.download).click();
  await s.page.getByText(id.release.verified).waitFor();
  await next(s.page, "rooms");
  for (const [index, device] of devices.entries()) {
    await s.page.getByLabel(`${device.model} · ${device.serial}`).selectOption(rooms[index]);
  }
  await next(s.page, "install");
}

export function langOf(t: typeof id): Lang {
  return t === id ? "id" : "en";
}
