/**
 * The text a failure carries: a rejection's string as it came, an Error's
 * message; anything else is what `otherwise` makes of it, "" unless told.
 */
export function errorText(error: unknown, otherwise: (error: unknown) => string = () => ""): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  return otherwise(error);
}
