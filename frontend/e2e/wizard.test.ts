import { describe, expect, it } from "vitest";
import { type Bed } from "./harness";
import { button, heading, id, TV1, TV2, walkToInstall, useWizardBed, WizardBed } from "./wizard-bed";

let bed: Bed;
let wb: WizardBed;
useWizardBed((started, pages) => {
  bed = started;
  wb = pages;
});

describe("install", () => {
  it("provisions two TVs and reports them", async () => {
    const s = await wb.open();
    await walkToInstall(s, bed.pageUrl, [TV1, TV2], ["r-101", "r-9"]);
    await button(s.page, id.install.start).click();
    await button(s.page, id.common.next).and(s.page.locator(":enabled")).waitFor();
    await s.page.getByText(`${id.install.pairingCode}: K7M2QX`).first().waitFor();
    await button(s.page, id.common.next).click();
    await heading(s.page, id.steps.apps).waitFor();
    expect(bed.mock.requests("report")).toHaveLength(2);
  });
});
