/** Copies the text; true when it was copied. */
export async function copyToClipboard(text: string): Promise<boolean> {
  if (typeof navigator !== "undefined" && navigator.clipboard?.writeText) {
    try {
      await navigator.clipboard.writeText(text);
      return true;
    } catch {
      // Falls back to the copy command below.
    }
  }
  try {
    const area = document.createElement("textarea");
    area.value = text;
    area.readOnly = true;
    area.setAttribute("aria-hidden", "true");
    Object.assign(area.style, { position: "fixed", top: "0", left: "0", opacity: "0" });
    document.body.appendChild(area);
    try {
      area.select();
      return typeof document.execCommand === "function" ? document.execCommand("copy") : false;
    } finally {
      area.remove();
    }
  } catch {
    return false;
  }
}
