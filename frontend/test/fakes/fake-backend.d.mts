export interface FakeBackend {
  state: {
    keychain: string | null;
    persistent: boolean;
    secureFails: { get?: string; set?: string };
    platform: Record<string, unknown>;
    version: Record<string, unknown>;
  };
  calls: Array<{ cmd: string; args: any }>;
  subscriptions: Map<number, string>;
  call(cmd: string, args?: any): Promise<unknown>;
  emit(name: string, payload: unknown): Promise<void>;
  script(cmd: string, handler: (args: any, ctx: { emit(name: string, payload: unknown): Promise<void>; state: any }) => unknown): void;
  setDeliver(fn: (id: number, name: string, payload: unknown) => unknown): void;
}
export function createFakeBackend(options?: { deliver?: (id: number, name: string, payload: unknown) => unknown }): FakeBackend;
