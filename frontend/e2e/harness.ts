// The browser-test bed: the built page served with the shell's content security
// policy, the fake shell injected into it, and the mock provisioning server over HTTPS.
import { createHash } from "node:crypto";
import { mkdtempSync, readFileSync, readdirSync, rmSync, statSync, mkdirSync } from "node:fs";
import { createServer as createHttpServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { tmpdir } from "node:os";
import { delimiter, extname, join, resolve } from "node:path";
import { chromium, type Browser, type BrowserContext, type Page } from "playwright-core";
import { createFakeBackend, type FakeBackend } from "../test/fakes/fake-backend.mjs";
import { createMockServer, type MockServer } from "../test/fakes/mock-server.mjs";
import { makeTestCertificates, serveMockHttps } from "../test/fakes/serve-mock.mjs";

export const FRONTEND = resolve(import.meta.dirname, "..");
export const DIST = join(FRONTEND, "test-results", "e2e-dist");
export const ARTIFACTS = join(FRONTEND, "test-results", "screenshots");

const TYPES: Record<string, string> = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".css": "text/css",
  ".woff2": "font/woff2",
  ".woff": "font/woff",
};

/** The policy the shell sends with the page, with the hash of every built script. */
export function shellPolicy(dist: string): string {
  const assets = join(dist, "assets");
  const hashes = readdirSync(assets)
    .filter((name) => name.endsWith(".js"))
    .map(
      (name) =>
        `'sha256-${createHash("sha256")
          .update(readFileSync(join(assets, name)))
          .digest("base64")}'`,
    );
  return [
    "default-src 'self'",
    "connect-src 'self' https:",
    "img-src 'self' data:",
    "style-src 'self' 'unsafe-inline'",
    "font-src 'self' data:",
    `script-src 'self' ${hashes.join(" ")}`,
  ].join("; ");
}

async function listen(server: Server): Promise<number> {
  await new Promise<void>((ok) => server.listen(0, "127.0.0.1", ok));
  return (server.address() as AddressInfo).port;
}

function staticServer(dist: string) {
  const policy = shellPolicy(dist);
  return createHttpServer((req, res) => {
    const path = new URL(req.url ?? "/", "http://x").pathname;
    const file = join(dist, path === "/" ? "index.html" : path);
    if (!file.startsWith(dist) || !statSync(file, { throwIfNoEntry: false })?.isFile()) {
      res.writeHead(404).end();
      return;
    }
    const headers: Record<string, string> = { "Content-Type": TYPES[extname(file)] ?? "application/octet-stream" };
    if (file.endsWith(".html")) headers["Content-Security-Policy"] = policy;
    res.writeHead(200, headers).end(readFileSync(file));
  });
}

function findChromium(): string {
  for (const dir of (process.env.PATH ?? "").split(delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      const candidate = join(dir, name);
      if (statSync(candidate, { throwIfNoEntry: false })?.isFile()) return candidate;
    }
  }
  throw new Error("chromium not found on PATH");
}

export interface Bed {
  browser: Browser;
  mock: MockServer;
  mockUrl: string;
  pageUrl: string;
  close(): Promise<void>;
}

export async function startBed(): Promise<Bed> {
  const dir = mkdtempSync(join(tmpdir(), "tarsel-e2e-"));
  const tls = makeTestCertificates(dir);
  const mock = createMockServer();
  const api = serveMockHttps(mock, tls);
  const site = staticServer(DIST);
  const [apiPort, sitePort] = await Promise.all([listen(api as unknown as Server), listen(site)]);
  const root = typeof process.getuid === "function" && process.getuid() === 0;
  const browser = await chromium.launch({
    executablePath: findChromium(),
    args: root ? ["--no-sandbox"] : [],
    headless: true,
  });
  mkdirSync(ARTIFACTS, { recursive: true });
  return {
    browser,
    mock,
    mockUrl: `https://127.0.0.1:${apiPort}`,
    pageUrl: `http://127.0.0.1:${sitePort}/index.html`,
    async close() {
      await browser.close();
      api.closeAllConnections?.();
      await new Promise((ok) => api.close(ok));
      site.closeAllConnections?.();
      await new Promise((ok) => site.close(ok));
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

export interface Session {
  context: BrowserContext;
  page: Page;
  backend: FakeBackend;
  problems: string[];
  consoleLines: string[];
}

/** A new window whose fake shell keeps its keychain in Node across reloads. */
export async function openApp(
  bed: Bed,
  viewport = { width: 1100, height: 760 },
  backend = createFakeBackend(),
): Promise<Session> {
  const context = await bed.browser.newContext({ viewport, ignoreHTTPSErrors: true });
  const origin = new URL(bed.pageUrl).origin;
  await context.grantPermissions(["clipboard-read", "clipboard-write"], { origin });
  const page = await context.newPage();
  const problems: string[] = [];
  const consoleLines: string[] = [];
  page.on("pageerror", (error) => problems.push(`pageerror: ${error.message}`));
  page.on("console", (message) => consoleLines.push(`${message.type()}: ${message.text()}`));
  await page.exposeBinding("__fakeShellCall", async (_source, message: string) => {
    const { cmd, args } = JSON.parse(message);
    try {
      return { ok: JSON.stringify(await backend.call(cmd, args)) };
    } catch (error) {
      return { error: typeof error === "string" ? error : String(error) };
    }
  });
  backend.setDeliver((id, name, payload) =>
    page.evaluate(([i, n, p]) => window.__tarselEvents?.deliver(i as number, n as string, p), [
      id,
      name,
      payload,
    ] as const),
  );
  await page.addInitScript(() => {
    // The page's window with the fake WebKit's hooks; typed by the page, not here.
    // eslint-disable-next-line @typescript-eslint/no-explicit-any
    const w = window as unknown as Record<string, any>;
    w.__cspViolations = [];
    document.addEventListener("securitypolicyviolation", (e) =>
      w.__cspViolations.push(`${e.violatedDirective} ${e.blockedURI}`),
    );
    w.webkit = {
      messageHandlers: {
        tarsel: {
          async postMessage(message: string) {
            const reply = await w.__fakeShellCall(message);
            if ("error" in reply) throw new Error(JSON.stringify(reply.error));
            return reply.ok;
          },
        },
      },
    };
  });
  return { context, page, backend, problems, consoleLines };
}

export async function violations(page: Page): Promise<string[]> {
  return page.evaluate(() => (window as unknown as { __cspViolations: string[] }).__cspViolations);
}
