import { useEffect, useId, useRef } from "react";
import { useLanguage } from "../i18n/language";

/** A modal question; rendered while asked. The backdrop and Escape count as cancel. */
export function ConfirmDialog(props: {
  title: string;
  body: string;
  confirmLabel: string;
  danger?: boolean;
  onConfirm: () => void;
  onCancel: () => void;
}) {
  const { t } = useLanguage();
  const ref = useRef<HTMLDialogElement>(null);
  const titleId = useId();

  useEffect(() => {
    const dialog = ref.current;
    if (dialog && !dialog.open) dialog.showModal?.();
    return () => dialog?.close?.();
  }, []);

  return (
    <dialog
      ref={ref}
      className="modal"
      aria-labelledby={titleId}
      onCancel={(event) => {
        event.preventDefault();
        props.onCancel();
      }}
    >
      <div className="modal-box flex w-[calc(100vw-2rem)] max-w-md flex-col gap-3 p-4">
        <h2 id={titleId} className="text-lg font-bold break-words">
          {props.title}
        </h2>
        {props.body && <p className="text-ink-muted">{props.body}</p>}
        <div className="flex flex-wrap justify-end gap-2">
          <button type="button" className="btn" onClick={props.onCancel}>
            {t.common.cancel}
          </button>
          <button
            type="button"
            className={`btn ${props.danger ? "btn-error" : "btn-primary"}`}
            onClick={props.onConfirm}
          >
            {props.confirmLabel}
          </button>
        </div>
      </div>
      <button type="button" className="modal-backdrop" aria-label={t.common.close} onClick={props.onCancel} />
    </dialog>
  );
}
