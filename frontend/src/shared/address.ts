// The typed-target rule of the connect step and the console's TV tab: the
// backend's own dotted-quad rule, so a button is never enabled for an address
// the backend would refuse.

export interface IpPort {
  ip: string;
  port: number;
}

export const DEFAULT_ADB_PORT = 5555;

/** One part of a dotted quad: 0-255, no leading zero in a part of two or three digits. */
const OCTET = "(?:25[0-5]|2[0-4]\\d|1\\d\\d|[1-9]\\d|\\d)";
const IPV4 = new RegExp(`^${OCTET}(?:\\.${OCTET}){3}$`);

export function isIpv4(text: string): boolean {
  return IPV4.test(text);
}

/** "ip" or "ip:port" (port 1-65535, default 5555), blanks around it ignored. */
export function parseIpPort(text: string): IpPort | null {
  const pieces = text.trim().split(":");
  if (pieces.length > 2 || pieces[0] === "" || !isIpv4(pieces[0])) return null;
  if (pieces.length === 1) return { ip: pieces[0], port: DEFAULT_ADB_PORT };
  if (!/^\d{1,5}$/.test(pieces[1])) return null;
  const port = Number(pieces[1]);
  return port >= 1 && port <= 65535 ? { ip: pieces[0], port } : null;
}

/** The adb serial of a TV reached over the network. */
export const tcpSerial = (ip: string, port: number = DEFAULT_ADB_PORT) => `${ip}:${port}`;
