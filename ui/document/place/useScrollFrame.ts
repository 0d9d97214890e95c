// A hook that runs work reading layout at most once per painted frame while an element scrolls.
import { useEffect, type RefObject } from "react";
import { useLatest } from "../../common/useLatest";

/**
 * Runs `onFrame` in the animation frame after a scroll of the element: one
 * frame per burst of scroll events however many arrive, so work that reads
 * layout (positions of headings, blocks) runs at most once per painted frame.
 */
export function useScrollFrame(target: RefObject<HTMLElement | null>, onFrame: () => void): void {
  const latest = useLatest(onFrame);
  useEffect(() => {
    const element = target.current;
    if (!element) return;
    const view = element.ownerDocument.defaultView ?? window;
    let frame = 0;
    const run = () => {
      frame = 0;
      latest.current();
    };
    const onScroll = () => {
      if (frame === 0) frame = view.requestAnimationFrame(run);
    };
    element.addEventListener("scroll", onScroll, { passive: true });
    return () => {
      element.removeEventListener("scroll", onScroll);
      if (frame !== 0) view.cancelAnimationFrame(frame);
    };
  }, [target, latest]);
}
