#!/usr/bin/env node
// The mock provisioning server on its own: HTTPS on 127.0.0.1 with a throw-away
// certificate authority made by openssl, the demo data and the release APK, and
// a plain-HTTP control port on 127.0.0.1 for tests.
//
//   node serve-mock.mjs --tls-dir DIR --ready-file FILE [--port N]
//
// DIR receives ca.pem, server.pem and server.key (a certificate for 127.0.0.1).
// FILE receives {"url", "control", "account", "tlsDir"} once both ports listen,
// and FILE.requests.json every request seen when the server stops.
// Control: GET /log[?route=R] (the requests), GET /held (routes of held
// requests), POST /expire-access (every access token now expired),
// POST /end-sessions (that, and every refresh token refused),
// POST /fail {"route", "fault", "times"} (e.g. {"hold": true}),
// POST /release-held {"route"}, POST /clear-faults. SIGTERM or SIGINT stops
// the server.
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync, renameSync } from "node:fs";
import { createServer as createHttpServer } from "node:http";
import { createServer as createHttpsServer } from "node:https";
import { join } from "node:path";
import { parseArgs } from "node:util";
import { DEMO_ACCOUNT, loadDemoData } from "./demo-data.mjs";
import { createMockServer } from "./mock-server.mjs";

/** A CA and a server certificate for 127.0.0.1 (two days), made with openssl. */
export function makeTestCertificates(dir) {
  mkdirSync(dir, { recursive: true });
  const run = (...args) => execFileSync("openssl", args, { cwd: dir, stdio: "pipe" });
  run(
    "req",
    "-x509",
    "-newkey",
    "rsa:2048",
    "-nodes",
    "-keyout",
    "ca.key",
    "-out",
    "ca.pem",
    "-days",
    "2",
    "-subj",
    "/CN=Tarsel demo CA",
  );
  run("req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1");
  writeFileSync(
    join(dir, "ext.cnf"),
    "subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\nbasicConstraints=CA:FALSE\n",
  );
  run(
    "x509",
    "-req",
    "-in",
    "server.csr",
    "-CA",
    "ca.pem",
    "-CAkey",
    "ca.key",
    "-CAcreateserial",
    "-out",
    "server.pem",
    "-days",
    "2",
    "-extfile",
    "ext.cnf",
  );
  return { key: readFileSync(join(dir, "server.key")), cert: readFileSync(join(dir, "server.pem")) };
}

/** The mock's handlers behind an HTTPS server. */
export function serveMockHttps(mock, tls) {
  return createHttpsServer(tls, (req, res) => {
    const chunks = [];
    req.on("data", (chunk) => chunks.push(chunk));
    req.on("end", async () => {
      const headers = {};
      for (const [key, value] of Object.entries(req.headers)) if (typeof value === "string") headers[key] = value;
      const reply = await mock.handle({
        method: req.method ?? "GET",
        url: req.url ?? "/",
        headers,
        body: Buffer.concat(chunks).toString("utf8"),
      });
      if (reply.drop) {
        req.socket.destroy();
        return;
      }
      res.writeHead(reply.status, reply.headers).end(reply.status === 204 ? undefined : reply.body);
    });
  });
}

function controlServer(mock) {
  return createHttpServer((req, res) => {
    const chunks = [];
    req.on("data", (chunk) => chunks.push(chunk));
    req.on("end", () => {
      const url = new URL(req.url ?? "/", "http://control");
      let body;
      try {
        body = chunks.length ? JSON.parse(Buffer.concat(chunks).toString("utf8")) : {};
      } catch {
        res.writeHead(400).end();
        return;
      }
      let answer = null;
      if (req.method === "GET" && url.pathname === "/log") {
        const route = url.searchParams.get("route");
        answer = route ? mock.requests(route) : mock.log;
      } else if (req.method === "GET" && url.pathname === "/held") answer = mock.held();
      else if (req.method === "POST" && url.pathname === "/expire-access") mock.expireAllAccess();
      else if (req.method === "POST" && url.pathname === "/end-sessions") {
        mock.expireAllAccess();
        mock.revokeAllRefresh();
      } else if (req.method === "POST" && url.pathname === "/release-held") mock.releaseHeld(body.route);
      else if (req.method === "POST" && url.pathname === "/fail") mock.fail(body.route, body.fault, body.times ?? 1);
      else if (req.method === "POST" && url.pathname === "/clear-faults") mock.clearFaults();
      else {
        res.writeHead(404).end();
        return;
      }
      res.writeHead(200, { "Content-Type": "application/json" }).end(JSON.stringify(answer));
    });
  });
}

const listen = (server, port) =>
  new Promise((ok, fail) => {
    server.once("error", fail);
    server.listen(port, "127.0.0.1", () => ok(server.address().port));
  });

async function main() {
  const { values } = parseArgs({
    options: { "tls-dir": { type: "string" }, "ready-file": { type: "string" }, port: { type: "string" } },
  });
  if (!values["tls-dir"] || !values["ready-file"]) {
    process.stderr.write("usage: serve-mock.mjs --tls-dir DIR --ready-file FILE [--port N]\n");
    process.exit(2);
  }
  const mock = createMockServer();
  loadDemoData(mock.state);
  const api = serveMockHttps(mock, makeTestCertificates(values["tls-dir"]));
  const control = controlServer(mock);
  const [apiPort, controlPort] = await Promise.all([listen(api, Number(values.port ?? 0)), listen(control, 0)]);
  const ready = {
    url: `https://127.0.0.1:${apiPort}`,
    control: `http://127.0.0.1:${controlPort}`,
    account: DEMO_ACCOUNT,
    tlsDir: values["tls-dir"],
  };
  writeFileSync(values["ready-file"] + ".tmp", JSON.stringify(ready) + "\n");
  renameSync(values["ready-file"] + ".tmp", values["ready-file"]);
  const stop = () => {
    // What the server saw, for a failed test's post-mortem.
    writeFileSync(values["ready-file"] + ".requests.json", JSON.stringify(mock.log, null, 1));
    api.closeAllConnections?.();
    control.closeAllConnections?.();
    process.exit(0);
  };
  process.on("SIGTERM", stop);
  process.on("SIGINT", stop);
}

if (import.meta.url === `file://${process.argv[1]}`) await main();
