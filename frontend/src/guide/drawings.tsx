// The guide's drawings: a TV whose settings column shows the menu to open, the
// TV's own question boxes, a remote and a phone. Inline SVG, words from the dictionary.
import type { ReactNode } from "react";
import { useLanguage } from "../i18n/language";

const DARK = "#1f1f1f";
const SCREEN = "#d4d4d4";
const COLUMN = "#141414";
const MUTED = "#a3a3a3";
const PLACEHOLDER = "#3a3a3a";
const LIGHT = "#ffffff";
const ACCENT = "#b0005a";
const SAMPLE_CODE = ["482", "915"];

interface Row {
  label?: string;
  value?: string;
  highlight?: boolean;
  toggle?: boolean;
}

function Frame({ label, children }: { label: string; children: ReactNode }) {
  return (
    <svg
      viewBox="0 0 320 200"
      width="320"
      height="200"
      role="img"
      aria-label={label}
      className="h-auto max-h-[40vh] w-full max-w-80"
      fontFamily="inherit"
    >
      {children}
    </svg>
  );
}

function Tv({ children }: { children?: ReactNode }) {
  return (
    <g>
      <rect x="150" y="172" width="20" height="14" fill={DARK} />
      <rect x="110" y="184" width="100" height="7" rx="3" fill={DARK} />
      <rect x="8" y="8" width="304" height="166" rx="12" fill={DARK} />
      <rect x="16" y="16" width="288" height="150" rx="4" fill={SCREEN} />
      {children}
    </g>
  );
}

function Toggle({ x, y, on }: { x: number; y: number; on: boolean }) {
  return (
    <g>
      <rect x={x} y={y} width="18" height="10" rx="5" fill={on ? LIGHT : MUTED} />
      <circle cx={on ? x + 13 : x + 5} cy={y + 5} r="3.5" fill={on ? ACCENT : PLACEHOLDER} />
    </g>
  );
}

/** A dark settings column; rows 26 units apart, the highlighted one on the accent colour. */
function Column({ x = 148, width = 150, title, rows }: { x?: number; width?: number; title: string; rows: Row[] }) {
  return (
    <g>
      <rect x={x} y="20" width={width} height="142" rx="3" fill={COLUMN} />
      <text x={x + 8} y="36" fontSize="9" fill={MUTED}>
        {title}
      </text>
      {rows.map((row, index) => {
        const y = 44 + index * 26;
        return (
          <g key={index}>
            {row.highlight && (
              <rect x={x + 4} y={y} width={width - 8} height="22" rx="3" fill={ACCENT} stroke={LIGHT} strokeWidth="1" />
            )}
            {row.label ? (
              <text x={x + 10} y={y + 14} fontSize="9.5" fill={LIGHT} fontWeight={row.highlight ? 700 : 400}>
                {row.label}
              </text>
            ) : (
              <rect x={x + 10} y={y + 8} width={width * 0.5} height="6" rx="3" fill={PLACEHOLDER} />
            )}
            {row.value && (
              <text x={x + width - 10} y={y + 14} fontSize="9" fill={LIGHT} textAnchor="end">
                {row.value}
              </text>
            )}
            {row.toggle && <Toggle x={x + width - 28} y={y + 6} on={Boolean(row.highlight)} />}
          </g>
        );
      })}
    </g>
  );
}

function Gear({ x = 80, y = 90 }: { x?: number; y?: number }) {
  const teeth = Array.from({ length: 8 }, (_, i) => i * 45);
  return (
    <g transform={`translate(${x} ${y})`} fill={PLACEHOLDER}>
      {teeth.map((angle) => (
        <rect key={angle} x="-6" y="-34" width="12" height="14" rx="2" transform={`rotate(${angle})`} />
      ))}
      <circle r="24" />
      <circle r="10" fill={SCREEN} />
    </g>
  );
}

function Adb() {
  return (
    <g>
      <text x="80" y="92" fontSize="34" fontWeight="700" fill={DARK} textAnchor="middle">
        ADB
      </text>
      <text x="80" y="116" fontSize="16" fontWeight="600" fill={ACCENT} textAnchor="middle">
        :5555
      </text>
    </g>
  );
}

/** The TV's own question box, centred on the screen. */
function Box({ children }: { children: ReactNode }) {
  return (
    <g>
      <rect x="46" y="30" width="228" height="124" rx="6" fill={COLUMN} />
      {children}
    </g>
  );
}

function Button({
  x,
  y,
  w,
  label,
  highlight,
}: {
  x: number;
  y: number;
  w: number;
  label: string;
  highlight?: boolean;
}) {
  return (
    <g>
      <rect
        x={x}
        y={y}
        width={w}
        height="20"
        rx="3"
        fill={highlight ? ACCENT : PLACEHOLDER}
        stroke={highlight ? LIGHT : "none"}
      />
      <text x={x + w / 2} y={y + 14} fontSize="9.5" fontWeight={highlight ? 700 : 400} fill={LIGHT} textAnchor="middle">
        {label}
      </text>
    </g>
  );
}

function useArt() {
  return useLanguage().t.devmode.art;
}

function Step1({ label }: { label: string }) {
  const art = useArt();
  return (
    <Frame label={label}>
      <Tv>
        <Gear />
        <Column
          title={`${art.settings} › ${art.devicePrefs}`}
          rows={[{}, {}, {}, { label: art.about, highlight: true }, {}]}
        />
      </Tv>
    </Frame>
  );
}

function Step2({ label }: { label: string }) {
  const art = useArt();
  return (
    <Frame label={label}>
      <Tv>
        <g transform="translate(40 30)">
          <rect x="0" y="0" width="56" height="128" rx="26" fill={DARK} />
          <circle cx="28" cy="36" r="20" fill={PLACEHOLDER} />
          <circle cx="28" cy="36" r="9" fill={ACCENT} />
          {[0, 1, 2, 3].map((i) => (
            <circle key={i} cx={i % 2 ? 38 : 18} cy={i < 2 ? 76 : 94} r="5" fill={PLACEHOLDER} />
          ))}
          <text x="70" y="42" fontSize="16" fontWeight="700" fill={ACCENT}>
            7×
          </text>
        </g>
        <Column
          title={art.about}
          rows={[
            { label: art.model, value: "TV" },
            { label: art.version, value: "11" },
            { label: art.build, highlight: true },
            {},
          ]}
        />
        <rect x="60" y="140" width="200" height="20" rx="10" fill={LIGHT} stroke={PLACEHOLDER} />
        <text x="160" y="154" fontSize="9.5" fill={DARK} textAnchor="middle">
          {art.toast}
        </text>
      </Tv>
    </Frame>
  );
}

function Step3({ label }: { label: string }) {
  const art = useArt();
  return (
    <Frame label={label}>
      <Tv>
        <Gear />
        <Column
          title={art.devicePrefs}
          rows={[{}, {}, { label: art.about }, { label: art.devOptions, highlight: true }, {}]}
        />
      </Tv>
    </Frame>
  );
}

function Step4({ label }: { label: string }) {
  const art = useArt();
  return (
    <Frame label={label}>
      <Tv>
        <Adb />
        <Column
          title={art.devOptions}
          rows={[
            {},
            { label: art.usbDebugging, toggle: true },
            { label: art.networkDebugging, toggle: true, highlight: true },
            {},
            {},
          ]}
        />
      </Tv>
    </Frame>
  );
}

function Step5({ label }: { label: string }) {
  const art = useArt();
  return (
    <Frame label={label}>
      <Tv>
        <Box>
          <text x="60" y="52" fontSize="11" fontWeight="700" fill={LIGHT}>
            {art.allowTitle}
          </text>
          <rect x="60" y="62" width="190" height="6" rx="3" fill={PLACEHOLDER} />
          <rect x="60" y="80" width="12" height="12" rx="2" fill={ACCENT} />
          <path d="M63 86 l3 3 l5 -6" stroke={LIGHT} strokeWidth="2" fill="none" />
          <text x="78" y="90" fontSize="9.5" fill={LIGHT}>
            {art.alwaysAllow}
          </text>
          <Button x={128} y={120} w={64} label={art.cancel} />
          <Button x={200} y={120} w={60} label={art.ok} highlight />
        </Box>
      </Tv>
    </Frame>
  );
}

function Step6({ label }: { label: string }) {
  const art = useArt();
  return (
    <Frame label={label}>
      <Tv>
        <Gear />
        <Column
          title={`${art.settings} › ${art.network}`}
          rows={[{ label: "Wi‑Fi" }, {}, { label: art.ipAddress, value: "192.168.1.7", highlight: true }, {}]}
        />
      </Tv>
    </Frame>
  );
}

function Wireless1({ label }: { label: string }) {
  const art = useArt();
  return (
    <Frame label={label}>
      <Tv>
        <g fill="none" stroke={DARK} strokeWidth="6" strokeLinecap="round">
          <path d="M52 84 a52 52 0 0 1 72 0" />
          <path d="M64 98 a34 34 0 0 1 48 0" />
          <path d="M76 112 a16 16 0 0 1 24 0" />
        </g>
        <circle cx="88" cy="124" r="5" fill={DARK} />
        <Column
          title={art.devOptions}
          rows={[
            {},
            { label: art.usbDebugging, toggle: true },
            { label: art.wirelessDebugging, toggle: true, highlight: true },
            {},
            {},
          ]}
        />
      </Tv>
    </Frame>
  );
}

function Wireless2({ label }: { label: string }) {
  const art = useArt();
  return (
    <Frame label={label}>
      <Tv>
        <Column
          x={24}
          width={272}
          title={art.wirelessDebugging}
          rows={[
            { label: art.wirelessDebugging, toggle: true },
            { label: art.ipPort, value: "192.168.1.7:41234" },
            { label: art.pairWithCode, highlight: true },
            {},
          ]}
        />
      </Tv>
    </Frame>
  );
}

function Wireless3({ label }: { label: string }) {
  const art = useArt();
  return (
    <Frame label={label}>
      <Tv>
        <Box>
          <text x="60" y="52" fontSize="11" fontWeight="700" fill={LIGHT}>
            {art.pairDialogTitle}
          </text>
          <text x="60" y="70" fontSize="9" fill={MUTED}>
            {art.pairingCode}
          </text>
          <text x="160" y="104" fontSize="26" fontWeight="700" fill={LIGHT} textAnchor="middle" letterSpacing="4">
            {SAMPLE_CODE.join(" ")}
          </text>
          <text x="60" y="126" fontSize="9" fill={MUTED}>
            {art.ipPort}
          </text>
          <text x="60" y="142" fontSize="10" fill={LIGHT}>
            192.168.1.7:37145
          </text>
        </Box>
      </Tv>
    </Frame>
  );
}

function Wireless4({ label }: { label: string }) {
  const art = useArt();
  return (
    <Frame label={label}>
      <rect x="110" y="4" width="100" height="192" rx="14" fill={DARK} />
      <rect x="116" y="16" width="88" height="168" rx="4" fill={LIGHT} />
      <text x="160" y="38" fontSize="10" fontWeight="700" fill={DARK} textAnchor="middle">
        {art.phoneTitle}
      </text>
      <rect x="122" y="52" width="76" height="22" rx="3" fill="none" stroke={MUTED} />
      <text x="127" y="67" fontSize="8.5" fill={DARK}>
        192.168.1.7:37145
      </text>
      <rect x="122" y="84" width="76" height="22" rx="3" fill="none" stroke={MUTED} />
      <text x="160" y="99" fontSize="10" fill={DARK} textAnchor="middle" letterSpacing="2">
        {SAMPLE_CODE.join("")}
      </text>
      <Button x={122} y={122} w={76} label={art.phonePair} highlight />
    </Frame>
  );
}

function Wireless5({ label }: { label: string }) {
  const art = useArt();
  return (
    <Frame label={label}>
      <Tv>
        <Adb />
        <Column
          title={art.wirelessDebugging}
          rows={[{ label: art.port5555, value: "✓" }, { label: art.connected, highlight: true }, {}, {}]}
        />
      </Tv>
    </Frame>
  );
}

type Drawing = (label: string) => ReactNode;
const drawing =
  (View: (props: { label: string }) => ReactNode): Drawing =>
  (label) => <View label={label} />;

export const STEP_DRAWINGS: Drawing[] = [Step1, Step2, Step3, Step4, Step5, Step6].map(drawing);
export const WIRELESS_DRAWINGS: Drawing[] = [Wireless1, Wireless2, Wireless3, Wireless4, Wireless5].map(drawing);
