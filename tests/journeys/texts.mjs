// Prints the page's texts, {"id": {...}, "en": {...}}, read from the front
// end's own dictionaries, so the journeys find elements by what they show.
import { readFileSync, mkdtempSync, writeFileSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";

const frontend = resolve(import.meta.dirname, "../../frontend");
const ts = createRequire(join(frontend, "package.json"))("typescript");
const dir = mkdtempSync(join(tmpdir(), "tarsel-texts-"));
const out = {};
try {
  for (const lang of ["id", "en"]) {
    const source = readFileSync(join(frontend, "src", "i18n", `${lang}.ts`), "utf8");
    const js = ts.transpileModule(source, { compilerOptions: { module: ts.ModuleKind.ESNext, target: ts.ScriptTarget.ES2022 } }).outputText;
    const file = join(dir, `${lang}.mjs`);
    writeFileSync(file, js.replace(/^import .*$/gm, ""));
    out[lang] = (await import(pathToFileURL(file).href))[lang];
  }
} finally {
  rmSync(dir, { recursive: true, force: true });
}
process.stdout.write(JSON.stringify(out));
