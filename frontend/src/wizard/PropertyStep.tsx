import { Building2, Hospital } from "lucide-react";
import { useState } from "react";
import { useLanguage } from "../i18n/language";
import type { Property } from "../api/client";
import { useApkSource } from "../shared/apkSource";
import { Spinner } from "../shared/Spinner";
import { hasRuns } from "./state";
import type { StepProps } from "./StepProps";

export function filterProperties(properties: readonly Property[], search: string): Property[] {
  const needle = search.toLowerCase();
  return properties.filter((property) => property.name.toLowerCase().includes(needle));
}

export function PropertyStep({ wizard, dispatch, bridge, client }: StepProps) {
  const { t } = useLanguage();
  const [search, setSearch] = useState("");
  // The release is the next step's; a failed rooms request shows nothing here.
  const apk = useApkSource({ source: wizard, dispatch, api: client, bridge, askRelease: false });
  const loading = apk.choosing;
  const shown = filterProperties(wizard.me?.properties ?? [], search);
  // Once TVs were registered, the run stays with its property.
  const locked = hasRuns(wizard);

  return (
    <div className="flex flex-col gap-4">
      <input
        className="input w-full"
        type="search"
        aria-label={t.hotel.search}
        placeholder={t.hotel.search}
        value={search}
        onChange={(e) => setSearch(e.target.value)}
      />
      {locked && (
        <p role="status" className="alert alert-info">
          {t.hotel.locked}
        </p>
      )}
      {shown.length === 0 && <p className="text-ink-muted">{t.hotel.empty}</p>}
      <ul className="flex flex-col gap-2">
        {shown.map((property) => {
          const hospital = property.property_type === "hospital";
          const chosen = wizard.property?.id === property.id;
          return (
            <li key={property.id}>
              <button
                type="button"
                className={`btn h-auto min-h-14 w-full justify-start py-2 text-left ${chosen ? "btn-primary" : "btn-outline"}`}
                aria-pressed={chosen}
                disabled={loading !== null || (locked && !chosen)}
                onClick={() => apk.choose(property)}
              >
                {loading === property.id ? (
                  <Spinner />
                ) : hospital ? (
                  <Hospital size={20} aria-hidden="true" />
                ) : (
                  <Building2 size={20} aria-hidden="true" />
                )}
                <span className="flex min-w-0 flex-col">
                  <span className="break-words">{property.name}</span>
                  <span className="text-sm font-normal">{hospital ? t.hotel.hospital : t.hotel.hotel}</span>
                </span>
              </button>
            </li>
          );
        })}
      </ul>
    </div>
  );
}
