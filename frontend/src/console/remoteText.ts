export const MAX_REMOTE_TEXT = 200;

/** 1-200 printable ASCII characters without quotes, backslash or backtick: what the TV's input accepts. */
export function isSendableText(text: string): boolean {
  return text.length >= 1 && text.length <= MAX_REMOTE_TEXT && /^[\x20-\x7e]+$/.test(text) && !/["'\\`]/.test(text);
}
