import { useEffect, useLayoutEffect } from "react";
import { shell } from "../bridge/bridge";
import type { ThemeChoice } from "../bridge/commands";
import { installScrollbarAllowance } from "./scrollbarAllowance";
import type { AppStore } from "./store";
import { applyTheme, watchColourScheme } from "./theme";

/** What the window does once it is on screen, and undoes when it goes. */
export function useStartup(store: AppStore, theme: ThemeChoice): void {
  // Before the first paint, so rows never shift when the variables arrive.
  useLayoutEffect(() => installScrollbarAllowance(), []);

  useEffect(() => {
    const stopWatchingScheme = watchColourScheme(store);
    shell.appVersion().then(
      (version) => store.update({ version: typeof version === "string" ? version : "" }),
      () => undefined,
    );
    store.update({ startupDone: true });
    return stopWatchingScheme;
  }, [store]);

  useEffect(() => {
    void applyTheme(theme);
  }, [theme]);
}
