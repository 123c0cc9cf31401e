// Where the APK comes from, as the wizard's property and release steps and
// the console's install tab both set it: the property (with its rooms), its
// current release and the verified download, kept in the wizard's record.
import { useState } from "react";
import type { InstallerApiClient, Property, Room } from "../api/client";
import type { BackendBridge } from "../bridge/backend";
import type { ReleaseRecord } from "../bridge/types";
import { recordError } from "../diag/errors";
import { recorded, useKeyedRequest } from "./keyedRequest";

/** The part of the wizard's record that says where the APK comes from. */
export interface ApkSource {
  property: Property | null;
  release: ReleaseRecord | null;
  apkPath: string | null;
}

export type ApkSourceAction =
  | { type: "selectProperty"; property: Property; rooms: Room[] }
  | { type: "selectRelease"; release: ReleaseRecord }
  | { type: "apkReady"; path: string };

/** What failed last; a view shows the ones its rules name. */
export type ApkSourceFailure = "rooms" | "release" | "download";

export interface ApkSourceFlow {
  /** Reads the property's rooms and then chooses it; only the property chosen last is taken. */
  choose: (property: Property) => void;
  /** The property whose rooms are being read. */
  choosing: string | null;
  /** Downloads and verifies the known release (once at a time). */
  download: () => Promise<void>;
  downloading: boolean;
  failure: ApkSourceFailure | null;
  /** Repeats the failed rooms or release request. */
  retry: () => void;
}

/**
 * Every failure is recorded (in "rooms", "release" or "apk") and becomes the
 * one `failure`, cleared when the next request starts. With `askRelease`,
 * the chosen property's current release is asked for while none is known,
 * once per property while the view is shown; a failure waits for `retry`.
 */
export function useApkSource(options: {
  source: ApkSource;
  dispatch: (action: ApkSourceAction) => void;
  api: Pick<InstallerApiClient, "rooms" | "currentRelease">;
  bridge: Pick<BackendBridge, "fetchApk">;
  askRelease: boolean;
}): ApkSourceFlow {
  const { source, dispatch, api } = options;
  // A new object for each choice, so choosing the same property reads its rooms again.
  const [choice, setChoice] = useState<{ property: Property } | null>(null);
  const [downloading, setDownloading] = useState(false);
  const [failure, setFailure] = useState<ApkSourceFailure | null>(null);

  const rooms = useKeyedRequest(choice, ({ property }) => recorded("rooms", api.rooms(property.id)), {
    onData: (answer, { property }) => dispatch({ type: "selectProperty", property, rooms: answer.rooms }),
    onError: () => setFailure("rooms"),
  });
  const wanted = options.askRelease && source.property && !source.release ? source.property.id : null;
  const release = useKeyedRequest(wanted, (id) => recorded("release", api.currentRelease(id)), {
    onData: (answer) => dispatch({ type: "selectRelease", release: answer }),
    onError: () => setFailure("release"),
  });

  const choose = (property: Property) => {
    setFailure(null);
    setChoice({ property });
  };

  const download = async () => {
    const known = source.release;
    if (!known || downloading) return;
    setDownloading(true);
    setFailure(null);
    try {
      dispatch({ type: "apkReady", path: await options.bridge.fetchApk(known) });
    } catch (error) {
      recordError("apk", error);
      setFailure("download");
    } finally {
      setDownloading(false);
    }
  };

  const retry = () => {
    const again = failure === "rooms" ? rooms : failure === "release" ? release : null;
    if (!again) return;
    setFailure(null);
    void again.retry();
  };

  return {
    choose,
    choosing: rooms.loading && choice ? choice.property.id : null,
    download,
    downloading,
    failure,
    retry,
  };
}
