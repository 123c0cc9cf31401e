import { afterEach, describe, expect, it, vi } from "vitest";
import type { SurveyRow } from "../bridge/types";
import { clearRecentErrors, recentErrors } from "../diag/errors";
import { dictionaries } from "../i18n/texts";
import { reportCsv, surveyCsv, type ReportRow } from "./documents";
import { csvCell, csvDocument } from "./encode";
import { fileSlug, historyFileName, reportFileName, surveyFileName } from "./names";
import { saveCsv } from "./save";

describe("csvCell", () => {
  it.each([
    ["=SUM(A1)", "'=SUM(A1)"],
    ["-5", "'-5"],
    ["+62 811", "'+62 811"],
    ["@home", "'@home"],
    ["\tx", "'\tx"],
    ["\rx", '"\'\rx"'],
    ["a,b", '"a,b"'],
    ["line\nbreak", '"line\nbreak"'],
    ['say "hi"', '"say ""hi"""'],
    ["=A,B", '"\'=A,B"'],
    ["", ""],
    ["Kamar 101", "Kamar 101"],
    ["a-b", "a-b"],
  ])("%j → %j", (value, expected) => {
    expect(csvCell(value)).toBe(expected);
  });
});

describe("csvDocument", () => {
  it("writes the BOM, the raw header and CRLF after every line", () => {
    expect(
      csvDocument(
        ["a", "b"],
        [
          ["1", ""],
          ["", "=x"],
        ],
      ),
    ).toBe("\uFEFFa,b\r\n1,\r\n,'=x\r\n");
  });
  it("gives the BOM, the header and one CRLF for an empty table", () => {
    expect(csvDocument(["room", "serial"], [])).toBe("\uFEFFroom,serial\r\n");
  });
});

describe("file names", () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  it.each([
    ["Example Hotel & Spa (Wing 2)", "example-hotel-spa-wing-2"],
    ["  --Hotel Melati--  ", "hotel-melati"],
    ["ホテル", ""],
    ["RS Harapan", "rs-harapan"],
  ])("slug of %j", (name, slug) => {
    expect(fileSlug(name)).toBe(slug);
  });

  it("dates the files in UTC, also just after local midnight east of UTC", () => {
    vi.useFakeTimers();
    // 00:30 on 2 March in Jakarta (UTC+7) is still 1 March in UTC.
    vi.setSystemTime(new Date("2026-03-02T00:30:00+07:00"));
    expect(reportFileName("Hotel Melati")).toBe("tarsel-install-hotel-melati-2026-03-01.csv");
    expect(surveyFileName(null)).toBe("tarsel-survey-property-2026-03-01.csv");
    expect(historyFileName()).toBe("tarsel-riwayat-2026-03-01.csv");
    expect(reportFileName("ホテル")).toBe("tarsel-install--2026-03-01.csv");
  });
});

describe("documents", () => {
  const row: ReportRow = {
    room: "101",
    serial: "192.168.1.7:5555",
    model: "=cmd",
    androidVersion: "11",
    appVersion: "1.5.0",
    result: "failed",
    deviceId: "dev-1",
    steps: { props: "ok", device_owner: "fail", register: "ok" },
    appsQueued: "",
    hint: "Reset, then retry",
  };

  it("writes the 17 report columns in their order", () => {
    const lines = reportCsv([row]).split("\r\n");
    expect(lines[0]).toBe(
      "\uFEFFroom,serial,model,android_version,app_version,result,device_id,props,precheck,install,device_owner,grant,launch,verify,register,apps_queued,hint",
    );
    expect(lines[1]).toBe('101,192.168.1.7:5555,\'=cmd,11,1.5.0,failed,dev-1,ok,,,fail,,,,ok,,"Reset, then retry"');
    expect(lines[0].split(",")).toHaveLength(17);
  });

  it("writes the survey in address order with the texts of the language", () => {
    const rows: SurveyRow[] = [
      {
        ip: "10.0.0.10",
        os: "android",
        status: "has_google_account",
        notes: "other_device_owner",
        device_owner: false,
      },
      { ip: "10.0.0.9", os: "android", status: "ready", model: "=SUM(A1)", device_owner: true, mac: "aa:bb" },
      { ip: "10.0.0.11", os: "tizen", status: "unsupported" },
    ];
    const en = dictionaries.en.survey;
    const lines = surveyCsv(rows, en).split("\r\n");
    expect(lines[0]).toBe(
      "\uFEFFip,mac,name,brand,model,android_version,os,status,status_label,our_app_version,device_owner,notes,fix",
    );
    expect(lines[1]).toBe(`10.0.0.9,aa:bb,,,'=SUM(A1),,android,ready,${en.status.ready},,yes,,${en.fix.ready}`);
    expect(lines[2]).toBe(
      `10.0.0.10,,,,,,android,has_google_account,${en.noteStatus.other_device_owner},,no,other_device_owner,"${en.noteFix.other_device_owner}"`,
    );
    expect(lines[3]).toBe(`10.0.0.11,,,,,,tizen,unsupported,${en.status.unsupported},,,,"${en.fix.unsupported}"`);
    expect(lines[4]).toBe("");
  });
});

describe("saveCsv", () => {
  afterEach(() => clearRecentErrors());

  it("answers the path the backend wrote", async () => {
    const saveReport = vi.fn(async () => "/home/t/Downloads/a-2.csv");
    expect(await saveCsv({ saveReport }, "a.csv", "x")).toEqual({ path: "/home/t/Downloads/a-2.csv" });
    expect(saveReport).toHaveBeenCalledWith("a.csv", "x");
    expect(recentErrors()).toEqual([]);
  });

  it("answers and records why the file was not written", async () => {
    const saveReport = vi.fn(async () => {
      throw "io: Permission denied (os error 13)";
    });
    expect(await saveCsv({ saveReport }, "a.csv", "x")).toEqual({ error: "io: Permission denied (os error 13)" });
    expect(recentErrors()).toEqual([expect.stringMatching(/ export: io: Permission denied \(os error 13\)$/)]);
  });
});
