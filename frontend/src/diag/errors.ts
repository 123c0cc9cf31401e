import { errorText } from "../shared/errorText";
import { scrubText } from "./scrub";

const MAX_ERRORS = 10;
const recent: string[] = [];

function messageOf(error: unknown): string {
  return errorText(error, (other) => {
    try {
      return String(JSON.stringify(other));
    } catch {
      return String(other);
    }
  });
}

/** Appends one scrubbed line to the page's list of recent errors. */
export function recordError(area: string, error: unknown): void {
  const message = scrubText(messageOf(error)).slice(0, 300);
  const time = new Date().toISOString().slice(11, 19);
  recent.push(`${time} ${area}: ${message}`);
  while (recent.length > MAX_ERRORS) recent.shift();
}

export function recentErrors(): string[] {
  return [...recent];
}

/** For tests: forget every recorded error. */
export function clearRecentErrors(): void {
  recent.length = 0;
}
