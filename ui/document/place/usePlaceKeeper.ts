// A hook that connects a body's PlaceKeeper to the page: scroll events, `details` toggles, changes of size.
import { useLayoutEffect, type RefObject } from "react";
import type { ScrollPosition } from "./scrollPosition";
import type { PlaceKeeper } from "./placeKeeper";

/** What the view hands the keeper, read at the moment it is needed. */
export interface PlaceKeeperProps {
  readonly scrollPos?: ScrollPosition;
  readonly onScrollPos?: (position: ScrollPosition) => void;
}

/**
 * Feeds the keeper the scroller's scroll events, the body's `details`
 * toggles and the body's changes of size, while the view is mounted. The
 * body tells it itself when it renders and when its layout moved.
 */
export function usePlaceKeeper(
  keeper: PlaceKeeper,
  scrollerRef: RefObject<HTMLElement | null>,
  bodyRef: RefObject<HTMLElement | null>,
  latest: RefObject<PlaceKeeperProps>,
): void {
  // Declared before the view's render effect, so the keeper is connected
  // before the first render asks it to restore.
  useLayoutEffect(() => {
    const scroller = scrollerRef.current;
    const body = bodyRef.current;
    if (!scroller || !body) return;
    keeper.connect({
      scroller: () => scroller,
      body: () => body,
      scrollPos: () => latest.current.scrollPos,
      report: (position) => latest.current.onScrollPos?.(position),
    });
    const onScroll = () => keeper.onScroll();
    // Blocks inside a closed `details` have no height and leave the index;
    // opening or closing one changes which blocks can be anchors.
    const onToggle = () => keeper.rebuildIndex();
    // jsdom, which the unit tests run in, has no ResizeObserver.
    const resized =
      typeof ResizeObserver === "function"
        ? new ResizeObserver(() => keeper.onBodyResize(body.offsetWidth, body.offsetHeight))
        : null;
    scroller.addEventListener("scroll", onScroll, { passive: true });
    body.addEventListener("toggle", onToggle, true);
    resized?.observe(body);
    return () => {
      scroller.removeEventListener("scroll", onScroll);
      body.removeEventListener("toggle", onToggle, true);
      resized?.disconnect();
      keeper.dispose();
    };
  }, [keeper, scrollerRef, bodyRef, latest]);
}
