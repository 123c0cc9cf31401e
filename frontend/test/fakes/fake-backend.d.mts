/* eslint-disable @typescript-eslint/no-explicit-any -- the JavaScript fakes take whatever JSON a test hands them */
import type {
  ActionOutcome,
  BatchAction,
  CommandAnswers,
  CommandName,
  DeviceEntry,
  DeviceProps,
  EventPayloads,
  NetworkInfo,
  PlatformInfo,
  ProvisionResult,
  StepRecord,
  SurveyRow,
} from "../../src/bridge/types";

type Awaitable<T> = T | Promise<T>;

export interface FakeContext {
  emit<E extends keyof EventPayloads>(name: E, payload: EventPayloads[E]): Promise<void>;
  state: FakeBackend["state"];
  runPipeline(serial: string, steps?: string[], options?: { retry?: boolean }): Promise<ProvisionResult>;
  deviceAction(serial: string, action: BatchAction | { type: "install"; versionCode: number }): ActionOutcome;
}

export interface FakeApp {
  installed: { versionName: string | null; versionCode: number } | null;
  isOurs: boolean;
  recorded: string | null;
  deviceOwner: boolean;
}

export interface FakeBackend {
  state: {
    keychain: string | null;
    persistent: boolean;
    secureFails: { get?: string; set?: string; clear?: string };
    platform: PlatformInfo;
    version: { versionName: string; versionCode: number };
    network: NetworkInfo;
    devices: DeviceEntry[];
    props: Record<string, DeviceProps>;
    lan: string[];
    survey: SurveyRow[];
    pipeline: Record<string, StepRecord[]>;
    files: Record<string, string>;
    apps: Record<string, FakeApp>;
    connectPort: number | null;
    downloads: string;
    apkCache: string;
  };
  calls: Array<{ cmd: string; args: any }>;
  subscriptions: Map<number, string>;
  call(cmd: string, args?: any): Promise<unknown>;
  emit<E extends keyof EventPayloads>(name: E, payload: EventPayloads[E]): Promise<void>;
  runPipeline(serial: string, steps?: string[], options?: { retry?: boolean }): Promise<ProvisionResult>;
  script<C extends CommandName>(cmd: C, handler: (args: any, ctx: FakeContext) => Awaitable<CommandAnswers[C]>): void;
  addTv(entry: DeviceEntry, props?: DeviceProps): void;
  setDeliver(fn: (id: number, name: string, payload: unknown) => unknown): void;
}
export const ONE_PIXEL_PNG: string;
export function tvProps(serial: string, model?: string): DeviceProps;
export function createFakeBackend(options?: {
  deliver?: (id: number, name: string, payload: unknown) => unknown;
}): FakeBackend;
