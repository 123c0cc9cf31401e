import type { Room } from "../api/client";
import { useLanguage } from "../i18n/language";
import { connectedDevices, type WizardState } from "./state";
import type { StepProps } from "./StepProps";

/** Installable rooms no other TV holds, in the server's order; the TV's own room stays offered. */
export function offeredRooms(wizard: Pick<WizardState, "rooms" | "assignments">, serial: string): Room[] {
  const heldByOthers = new Set(
    Object.entries(wizard.assignments)
      .filter(([s]) => s !== serial)
      .map(([, roomId]) => roomId),
  );
  return wizard.rooms.filter((room) => room.installable && !heldByOthers.has(room.id));
}

export function RoomsStep({ wizard, dispatch }: StepProps) {
  const { t } = useLanguage();
  const notCovered = wizard.rooms.filter((room) => !room.installable);
  const roomLabel = (room: Room) =>
    room.number +
    (room.room_type ? ` · ${room.room_type}` : "") +
    (room.devices?.length ? ` (${t.rooms.hasDevice})` : "");

  return (
    <div className="flex flex-col gap-4">
      <ul className="flex flex-col gap-2">
        {connectedDevices(wizard).map((device) => {
          const name = `${device.model || t.rooms.tv} · ${device.serial}`;
          return (
            <li
              key={device.serial}
              className="flex flex-wrap items-center justify-between gap-2 rounded-box border border-line p-2"
            >
              <span className="min-w-0 break-all font-semibold">{name}</span>
              <select
                className="select w-full sm:w-64"
                aria-label={name}
                value={wizard.assignments[device.serial] ?? ""}
                onChange={(e) =>
                  dispatch({ type: "assignRoom", serial: device.serial, roomId: e.target.value || null })
                }
              >
                <option value="">{t.rooms.choose}</option>
                {offeredRooms(wizard, device.serial).map((room) => (
                  <option key={room.id} value={room.id}>
                    {roomLabel(room)}
                  </option>
                ))}
              </select>
            </li>
          );
        })}
      </ul>
      {notCovered.length > 0 && (
        <p className="text-sm text-ink-muted">
          {notCovered.map((room) => room.number).join(", ")}: {t.rooms.notCovered}
        </p>
      )}
    </div>
  );
}
