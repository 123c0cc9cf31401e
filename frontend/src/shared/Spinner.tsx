const SIZES = { xs: "loading-xs", sm: "loading-sm" } as const;

/**
 * The busy mark inside buttons and status lines: `xs` beside 16 px symbols,
 * `sm` (the default) beside text. Hidden from assistive technology unless it
 * has a label; `status` makes a labelled one a status of its own.
 */
export function Spinner(props: { size?: keyof typeof SIZES; label?: string; status?: boolean }) {
  return (
    <span
      className={`loading loading-spinner ${SIZES[props.size ?? "sm"]} shrink-0`}
      role={props.status ? "status" : undefined}
      aria-label={props.label}
      aria-hidden={props.label === undefined ? "true" : undefined}
    />
  );
}
