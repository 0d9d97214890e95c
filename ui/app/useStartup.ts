import { useEffect, useLayoutEffect } from "react";
import { shellOps } from "../bridge/commands";
import { connectWindow } from "./connectWindow";
import { keepBrowserMenuToText } from "./browserMenu";
import { installScrollbarAllowance } from "./scrollbarAllowance";
import type { AppStore } from "./store";
import { applyTheme, watchColourScheme } from "./theme";

/** What the window does once it is on screen, and undoes when it goes. */
export function useStartup(store: AppStore): void {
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
    // Host events, keys, drops and the saved session; no enlarged diagram exists yet.
    const disconnect = connectWindow(store, { lightbox: () => null });
    return () => {
      disconnect();
      stopWatchingScheme();
    };
  }, [store]);
}
