// The shell's call module: one named command with an argument object, answered
// by the native side through the "tarsel" script message handler.

interface ReplyingHandler {
  postMessage(message: string): Promise<unknown>;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: { tarsel?: ReplyingHandler } };
  }
}

/**
 * The error text in a rejection's message. The shell sends it as a JSON
 * string, since the engine would cut a plain message at its first NUL; the
 * engine's own errors arrive plain.
 */
function messageText(message: string): string {
  if (!message.startsWith('"')) return message;
  try {
    const text: unknown = JSON.parse(message);
    return typeof text === "string" ? text : message;
  } catch {
    return message;
  }
}

/** Turns whatever a rejected call carried into the plain error text. */
export function rejectionString(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return messageText(error.message);
  if (error && typeof error === "object" && typeof (error as { message?: unknown }).message === "string") {
    return messageText((error as { message: string }).message);
  }
  return "";
}

export async function invoke<T = unknown>(cmd: string, args?: Record<string, unknown>): Promise<T> {
  const handler = window.webkit?.messageHandlers?.tarsel;
  if (!handler) throw "bridge unavailable";
  let reply: unknown;
  try {
    reply = await handler.postMessage(JSON.stringify({ cmd, args: args ?? {} }));
  } catch (error) {
    throw rejectionString(error);
  }
  if (typeof reply !== "string") return (reply ?? null) as T;
  try {
    return JSON.parse(reply) as T;
  } catch {
    throw "invalid reply";
  }
}
