/** The small busy mark inside buttons and status lines. */
export function Spinner() {
  return <span className="loading loading-spinner loading-sm shrink-0" aria-hidden="true" />;
}
