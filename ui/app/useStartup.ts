import { useEffect, useLayoutEffect, type RefObject } from "react";
import { shellOps } from "../bridge/commands";
import type { LightboxZoom } from "../commands/zoom";
import { connectWindow } from "./connectWindow";
import { keepBrowserMenuToText } from "./browserMenu";
import { installScrollbarAllowance } from "./scrollbarAllowance";
import type { AppStore } from "../state/store";
import { applyTheme, watchColourScheme } from "./theme";

/** What the window does once it is on screen, and undoes when it goes. */
export function useStartup(store: AppStore, lightbox: RefObject<LightboxZoom | null>): void {
  // Before the first paint, so rows never shift when the variables arrive.
  useLayoutEffect(() => installScrollbarAllowance(), []);
  useEffect(() => keepBrowserMenuToText(), []);

  useEffect(() => {
    const stopWatchingScheme = watchColourScheme(store);
    shellOps.appVersion().then(
      (version) => store.update({ version: typeof version === "string" ? version : "" }),
      () => undefined,
    );
    // The defaults until the saved settings are read; the restore applies those.
    void applyTheme(store.state.settings.theme);
    // Host events, keys, drops and the saved session; the zoom commands go to
    // the enlarged diagram while one is open.
    const disconnect = connectWindow(store, { lightbox: () => lightbox.current });
    return () => {
      disconnect();
      stopWatchingScheme();
    };
  }, [store, lightbox]);
}
