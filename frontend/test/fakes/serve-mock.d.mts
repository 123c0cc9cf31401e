import type { Server } from "node:https";
import type { MockServer } from "./mock-server.mjs";
export function makeTestCertificates(dir: string): { key: Buffer; cert: Buffer };
export function serveMockHttps(mock: MockServer, tls: { key: Buffer; cert: Buffer }): Server;
