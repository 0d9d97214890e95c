import { useEffect, useLayoutEffect } from "react";
import { shell } from "../bridge/bridge";
import type { ThemeChoice } from "../bridge/commands";
import { hostEventHandlers, subscribeHostEvents } from "./hostEvents";
import { installScrollbarAllowance } from "./scrollbarAllowance";
import type { AppStore } from "./store";
import { applyTheme, watchColourScheme } from "./theme";

/** What the window does once it is on screen, and undoes when it goes. */
export function useStartup(store: AppStore, theme: ThemeChoice): void {
  // Before the first paint, so rows never shift when the variables arrive.
  useLayoutEffect(() => installScrollbarAllowance(), []);

  useEffect(() => {
    const unsubscribe = subscribeHostEvents(hostEventHandlers(store));
    const stopWatchingScheme = watchColourScheme(store);
    shell.appVersion().then(
      (version) => store.update({ version: typeof version === "string" ? version : "" }),
      () => undefined,
    );
    store.update({ startupDone: true });
    return () => {
      unsubscribe();
      stopWatchingScheme();
    };
  }, [store]);

  useEffect(() => {
    void applyTheme(theme);
  }, [theme]);
}
