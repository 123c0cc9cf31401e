// The illustrated, full-window page that walks the technician through turning
// on developer mode and debugging on a TV.
import { ArrowLeft } from "lucide-react";
import { useEffect, useRef } from "react";
import { useLanguage } from "../i18n/language";
import { fillPlaceholders } from "../i18n/texts";
import { STEP_DRAWINGS, WIRELESS_DRAWINGS } from "./drawings";
import type { GuideTarget } from "./host";

/** The element the guide scrolls to for a target; none stays at the top. */
export function guideAnchor(target: GuideTarget | undefined): string | null {
  if (target === "wireless") return "devmode-wireless";
  if (target === "allow") return "devmode-step-5";
  return null;
}

export function DevModeGuide({ target, onClose }: { target?: GuideTarget; onClose: () => void }) {
  const { t } = useLanguage();
  const g = t.devmode;
  const back = useRef<HTMLButtonElement>(null);
  const scroller = useRef<HTMLDivElement>(null);

  useEffect(() => {
    back.current?.focus({ preventScroll: true });
    const anchor = guideAnchor(target);
    const element = anchor ? document.getElementById(anchor) : null;
    if (element?.scrollIntoView) element.scrollIntoView({ block: "start" });
    else if (scroller.current) scroller.current.scrollTop = 0;
  }, [target]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      event.preventDefault();
      onClose();
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [onClose]);

  return (
    <div
      ref={scroller}
      role="dialog"
      aria-modal="true"
      aria-labelledby="devmode-title"
      className="fixed inset-0 z-50 overflow-y-auto overscroll-contain bg-paper"
    >
      <div className="sticky top-0 z-10 flex items-center gap-2 bg-black px-2 py-2 text-paper">
        <button
          ref={back}
          type="button"
          className="btn btn-ghost btn-sm text-paper hover:border-paper hover:bg-graphite hover:text-paper"
          onClick={onClose}
        >
          <ArrowLeft size={16} aria-hidden="true" />
          {g.back}
        </button>
        <span className="nav-label truncate font-semibold">{g.menu}</span>
      </div>

      <div className="mx-auto flex max-w-wizard flex-col gap-4 p-4">
        <h2 id="devmode-title" className="title">
          {g.title}
        </h2>
        <p>{g.intro}</p>

        <ol className="flex flex-col gap-4">
          {g.steps.map((step, index) => (
            <GuideCard
              key={index}
              id={`devmode-step-${index + 1}`}
              counter={fillPlaceholders(g.stepOf, { n: index + 1, total: g.steps.length })}
              title={step.title}
              body={step.body}
              drawing={STEP_DRAWINGS[index]}
            />
          ))}
        </ol>

        <section
          id="devmode-variants"
          className="card scroll-mt-16 border border-line"
          aria-labelledby="devmode-variants-title"
        >
          <div className="card-body gap-2 p-4">
            <h3 id="devmode-variants-title" className="font-bold">
              {g.variantsTitle}
            </h3>
            <dl className="flex flex-col gap-2">
              {g.variants.map((variant) => (
                <div key={variant.name}>
                  <dt className="font-semibold">{variant.name}</dt>
                  <dd className="text-ink-muted">{variant.body}</dd>
                </div>
              ))}
            </dl>
          </div>
        </section>

        <section
          id="devmode-wireless"
          className="flex scroll-mt-16 flex-col gap-4"
          aria-labelledby="devmode-wireless-title"
        >
          <div className="border-l-4 border-accent bg-mist p-4">
            <h3 id="devmode-wireless-title" className="font-bold">
              {g.wireless.title}
            </h3>
            <p>{g.wireless.intro}</p>
          </div>
          <ol className="flex flex-col gap-4">
            {g.wireless.steps.map((step, index) => (
              <GuideCard
                key={index}
                id={`devmode-wireless-${index + 1}`}
                counter={fillPlaceholders(g.wireless.stepOf, { n: index + 1, total: g.wireless.steps.length })}
                title={step.title}
                body={step.body}
                drawing={WIRELESS_DRAWINGS[index]}
              />
            ))}
          </ol>
          <p className="rounded-box border border-line bg-mist p-4">{g.wireless.note}</p>
        </section>

        <section id="devmode-after" className="scroll-mt-16" aria-labelledby="devmode-after-title">
          <h3 id="devmode-after-title" className="font-bold">
            {g.afterTitle}
          </h3>
          <p>{g.afterBody}</p>
        </section>

        <button type="button" className="btn btn-primary w-full" onClick={onClose}>
          {g.back}
        </button>
      </div>
    </div>
  );
}

function GuideCard(props: {
  id: string;
  counter: string;
  title: string;
  body: string;
  drawing?: (label: string) => React.ReactNode;
}) {
  return (
    <li id={props.id} className="card scroll-mt-16 border border-line">
      <div className="card-body gap-2 p-4">
        {props.drawing && <div className="flex justify-center">{props.drawing(props.title)}</div>}
        <p className="nav-label font-semibold text-accent-ink">{props.counter}</p>
        <h3 className="font-bold">{props.title}</h3>
        <p>{props.body}</p>
      </div>
    </li>
  );
}
