// A hook that answers clicks, middle clicks and context menus on a document body; the page itself never navigates.
import { useLayoutEffect, useState, type RefObject } from "react";
import {
  handleBodyAuxClick,
  handleBodyClick,
  handleBodyContextMenu,
  PendingOpen,
  type LinkActions,
  type LinkContext,
} from "./links";

/** What the handlers read from the view at the moment of the click. */
export interface BodyLinkProps extends LinkActions {
  readonly filePath: string;
  readonly roots: readonly string[];
  readonly outlineOpen?: boolean;
}

/** Installs the body's link handlers; `jumpToFragment` scrolls to a heading of this document. */
export function useBodyLinks(
  bodyRef: RefObject<HTMLElement | null>,
  latest: RefObject<BodyLinkProps>,
  jumpToFragment: RefObject<(fragment: string) => boolean>,
): void {
  const [pending] = useState(() => new PendingOpen());
  useLayoutEffect(() => {
    const body = bodyRef.current;
    if (!body) return;
    const context = (): LinkContext => {
      const current = latest.current;
      return {
        ...current,
        body,
        outlineOpen: current.outlineOpen ?? false,
        pending,
        now: performance.now(),
        jumpToFragment: (fragment: string) => jumpToFragment.current(fragment),
      };
    };
    const onClick = (event: MouseEvent) => handleBodyClick(event, context());
    const onAuxClick = (event: MouseEvent) => handleBodyAuxClick(event, context());
    const onContextMenu = (event: MouseEvent) => handleBodyContextMenu(event, context());
    body.addEventListener("click", onClick);
    body.addEventListener("auxclick", onAuxClick);
    body.addEventListener("contextmenu", onContextMenu);
    return () => {
      body.removeEventListener("click", onClick);
      body.removeEventListener("auxclick", onAuxClick);
      body.removeEventListener("contextmenu", onContextMenu);
    };
  }, [pending, bodyRef, latest, jumpToFragment]);
}
