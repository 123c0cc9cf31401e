// The shell's call module: one named command with an argument object, answered
// by the native side through the "tarsel" script message handler.
import type { CallArgs, CommandAnswers, CommandName } from "../types";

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

/** The answer is the backend's JSON as the answer table types it; views check what they rely on. */
export async function invoke<C extends CommandName>(cmd: C, ...[args]: CallArgs<C>): Promise<CommandAnswers[C]> {
  const handler = window.webkit?.messageHandlers?.tarsel;
  if (!handler) throw "bridge unavailable";
  let reply: unknown;
  try {
    reply = await handler.postMessage(JSON.stringify({ cmd, args: args ?? {} }));
  } catch (error) {
    throw rejectionString(error);
  }
  if (typeof reply !== "string") return (reply ?? null) as CommandAnswers[C];
  try {
    return JSON.parse(reply) as CommandAnswers[C];
  } catch {
    throw "invalid reply";
  }
}
