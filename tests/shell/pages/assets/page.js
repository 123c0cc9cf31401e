// Test helpers over the bridge, in the page's own words.
const handler = window.webkit.messageHandlers.tarsel;
window.call = async (cmd, args) => JSON.parse(await handler.postMessage(JSON.stringify({ cmd, args })));
// A refusal's message is its text as a JSON string.
window.sendOutcome = async (message) => {
  try {
    return { ok: JSON.parse(await handler.postMessage(message)) };
  } catch (e) {
    return { err: JSON.parse(e.message) };
  }
};
window.callOutcome = (cmd, args) => window.sendOutcome(JSON.stringify({ cmd, args }));
window.received = [];
window.__tarselEvents = {
  deliver(id, name, payload) {
    window.received.push({ id, name, payload });
  },
};
window.pageReady = true;
