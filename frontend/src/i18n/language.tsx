import { createContext, useContext, useMemo, useState, type ReactNode } from "react";
import { dictionaries, type Lang, type TextDictionary } from "./texts";

export interface LanguageContextValue {
  lang: Lang;
  t: TextDictionary;
  setLang: (lang: Lang) => void;
}

export const LanguageContext = createContext<LanguageContextValue>({
  lang: "id",
  t: dictionaries.id,
  setLang: () => undefined,
});

/** Holds the language for the page; every start is Indonesian again. */
export function LanguageProvider({ initial = "id", children }: { initial?: Lang; children: ReactNode }) {
  const [lang, setLang] = useState<Lang>(initial);
  const value = useMemo(() => ({ lang, t: dictionaries[lang], setLang }), [lang]);
  return <LanguageContext.Provider value={value}>{children}</LanguageContext.Provider>;
}

export function useLanguage(): LanguageContextValue {
  return useContext(LanguageContext);
}
