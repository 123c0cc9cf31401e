// Keeps tokens, passwords, codes, identifiers and e-mail addresses out of the
// text a technician pastes into a support chat.

const NAMES =
  "access_token|refresh_token|token|password|passwd|pwd|secret|api_key|api-key|apikey|key|code|pin|activation_code|install_id";
const RUN = "A-Za-z0-9+/_-";
const CODE = "A-HJ-NP-Z2-9";

const STEPS: Array<[RegExp, string | ((...m: string[]) => string)]> = [
  [/eyJ[\w-]+\.[\w-]+\.[\w-]*/g, "<token>"],
  [/\b(bearer)\s+\S+/gi, "$1 <redacted>"],
  // A quote right after the name covers JSON members such as "password":"x".
  [
    new RegExp(`\\b(${NAMES})(["']?)(\\s*[:=]\\s*)("[^"]*"|\\S+)`, "gi"),
    (_m, name: string, quote: string, sep: string, value: string) =>
      `${name}${quote}${sep}${quote && value.startsWith('"') ? '"<redacted>"' : "<redacted>"}`,
  ],
  [/(--e[sia]\s+iptv\.\w+\s+)\S+/g, "$1<redacted>"],
  [/\b[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\b/gi, "<uuid>"],
  [/[\w.+-]+@[\w-]+(?:\.[\w-]+)+/g, "<email>"],
  [new RegExp(`(?<![${RUN}])(?=[${RUN}]*\\d)(?=[${RUN}]*[a-z])[${RUN}]{32,}={0,2}`, "g"), "<redacted>"],
  [/\b\d{6}\b/g, "<6 digits>"],
  [new RegExp(`\\b(?=[${CODE}]*[2-9])(?=[${CODE}]*[A-HJ-NP-Z])[${CODE}]{6}\\b`, "g"), "<code>"],
];

export function scrubText(text: string): string {
  let out = text;
  for (const [pattern, replacement] of STEPS) {
    out = out.replace(pattern, replacement as never);
  }
  return out;
}

/** Printable ASCII only, trimmed and cut; "-" when nothing is left. */
export function cleanField(text: string | null | undefined, width = 60): string {
  const cleaned = (text ?? "")
    .replace(/[^\x20-\x7e]/g, "")
    .trim()
    .slice(0, width);
  return cleaned === "" ? "-" : cleaned;
}
