// @vitest-environment node
import { describe, expect, it } from "vitest";
import { accountFingerprint, ACCOUNT_KEY, rememberAccount, rememberedAccount } from "./account";

function memory() {
  const data = new Map<string, string>();
  return {
    data,
    getItem: (k: string) => data.get(k) ?? null,
    setItem: (k: string, v: string) => void data.set(k, v),
    removeItem: (k: string) => void data.delete(k),
  };
}

describe("the account of a stored sign-in", () => {
  it("is a fingerprint of the address as the server compares it, never the address", async () => {
    const one = await accountFingerprint(" Tech@Example.com ");
    expect(one).toMatch(/^[0-9a-f]{64}$/);
    expect(await accountFingerprint("tech@example.com")).toBe(one);
    expect(await accountFingerprint("other@example.com")).not.toBe(one);
    const storage = memory();
    rememberAccount("https://api.test///", one, storage);
    expect(storage.data.get(ACCOUNT_KEY)).not.toContain("example.com");
  });

  it.each<[string, string | null, string | null]>([
    ["the same server", "https://api.test", "acc"],
    ["the same server with a trailing slash", "https://api.test/", "acc"],
    ["another server", "https://other.test", null],
  ])("is known for %s", (_name, server, expected) => {
    const storage = memory();
    rememberAccount("https://api.test", "acc", storage);
    expect(rememberedAccount(server!, storage)).toBe(expected);
  });

  it.each(["", "not json", "[1]", '{"server":"https://api.test","account":7}'])(
    "is unknown when the stored text is %j",
    (text) => {
      const storage = memory();
      storage.data.set(ACCOUNT_KEY, text);
      expect(rememberedAccount("https://api.test", storage)).toBeNull();
    },
  );
});
