// The front end's lint rules: typescript-eslint's recommended set, the rules
// of hooks, and the import boundaries between the areas of src/.
import js from "@eslint/js";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";
import tseslint from "typescript-eslint";

// The feature areas: each is a screen of its own and reaches the others only
// through the modules below them (bridge, api, session, i18n, shared, ...).
const AREAS = ["app", "wizard", "console", "pairing"];

// An import of `area` from anywhere in src/: "../wizard/x", "../../wizard".
const importOf = (area) => `^(\\.\\./)+${area}(/.*)?$`;

// no-restricted-imports for the files of one folder.
const boundary = (files, areas, why) => ({
  files,
  rules: {
    "no-restricted-imports": ["error", { patterns: areas.map((area) => ({ regex: importOf(area), message: why })) }],
  },
});

export default tseslint.config(
  { ignores: ["dist/", "test-results/", "node_modules/"] },
  js.configs.recommended,
  tseslint.configs.recommended,
  // The rules of hooks. The plugin's recommended set also carries the React
  // Compiler's rules (refs, immutability, set-state-in-effect, ...); they
  // judge code for the compiler, which this build does not use.
  {
    plugins: { "react-hooks": reactHooks },
    rules: { "react-hooks/rules-of-hooks": "error", "react-hooks/exhaustive-deps": "error" },
  },
  // The page runs in WebKit; the tests, fakes and configs also in Node.
  { languageOptions: { globals: { ...globals.browser, ...globals.node } } },
  // TypeScript checks names and globals itself (tsc --noEmit).
  { files: ["**/*.ts", "**/*.tsx"], rules: { "no-undef": "off" } },
  // The browser tests' useWizardBed() is a Vitest set-up named like a hook,
  // called at the top of a test file; no React renders there.
  { files: ["e2e/**"], rules: { "react-hooks/rules-of-hooks": "off" } },
  boundary(["src/wizard/**"], ["console", "app"], "the wizard does not reach into the console (or the frame)"),
  boundary(["src/console/**"], ["wizard", "app"], "the console does not reach into the wizard (or the frame)"),
  boundary(
    [
      "src/shared/**",
      "src/bridge/**",
      "src/api/**",
      "src/session/**",
      "src/i18n/**",
      "src/guide/**",
      "src/diag/**",
      "src/csv/**",
    ],
    AREAS,
    "shared modules do not depend on a feature area",
  ),
  boundary(["src/pairing/**"], ["app", "wizard", "console"], "pairing serves both areas and depends on neither"),
);
