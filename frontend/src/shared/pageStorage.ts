// The web view's local storage, where the page keeps what must outlive it.

export type StorageLike = Pick<Storage, "getItem" | "setItem" | "removeItem">;

/** The page's local storage, or null where it cannot be reached. */
export function pageStorage(): StorageLike | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}
