// File names of the exports: a slug of the property's name and the UTC date.

export function fileSlug(name: string): string {
  return name
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, "-")
    .replace(/^-/, "")
    .replace(/-$/, "");
}

/** The date part of a file name: today in UTC as YYYY-MM-DD. */
export function utcDate(now: Date = new Date()): string {
  return now.toISOString().slice(0, 10);
}

const propertySlug = (propertyName: string | null | undefined) => fileSlug(propertyName ?? "property");

export const reportFileName = (propertyName: string | null | undefined, now?: Date) =>
  `tarsel-install-${propertySlug(propertyName)}-${utcDate(now)}.csv`;

export const surveyFileName = (propertyName: string | null | undefined, now?: Date) =>
  `tarsel-survey-${propertySlug(propertyName)}-${utcDate(now)}.csv`;

export const historyFileName = (now?: Date) => `tarsel-riwayat-${utcDate(now)}.csv`;
