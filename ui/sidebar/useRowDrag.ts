import { useCallback, useEffect, useRef, useState, type MouseEvent as ReactMouseEvent } from "react";
import { dragStarted, dropTarget, insertionIndex, type DragList, type DropIndicator } from "./rowDrag";

export interface RowDrag {
  /** The row being dragged, once the drag is active. */
  readonly dragging: { readonly list: DragList; readonly index: number } | null;
  readonly indicator: DropIndicator | null;
  /** Call from a row's mouse press. */
  start(list: DragList, index: number, event: ReactMouseEvent): void;
  /** True for the click that follows the release of a drag. */
  isClickSuppressed(): boolean;
}

/**
 * Drags rows of a list to reorder them. `rowsOf` gives the list's row
 * elements in order; `onReorder` receives the start index and the target.
 */
export function useRowDrag(
  rowsOf: (list: DragList) => readonly Element[],
  onReorder: (list: DragList, from: number, to: number) => void,
): RowDrag {
  const [dragging, setDragging] = useState<RowDrag["dragging"]>(null);
  const [indicator, setIndicator] = useState<DropIndicator | null>(null);
  const suppressed = useRef(false);
  const stop = useRef<(() => void) | null>(null);

  useEffect(() => () => stop.current?.(), []);

  const start = useCallback(
    (list: DragList, index: number, event: ReactMouseEvent) => {
      if (event.button !== 0) return;
      stop.current?.();
      const startY = event.clientY;
      let active = false;
      let insertion = index;
      const move = (e: MouseEvent) => {
        if (!active && !dragStarted(startY, e.clientY)) return;
        if (!active) {
          active = true;
          setDragging({ list, index });
          document.body.classList.add("row-dragging");
        }
        insertion = insertionIndex(
          rowsOf(list).map((row) => row.getBoundingClientRect()),
          e.clientY,
        );
        setIndicator({ list, index: insertion });
      };
      const end = () => {
        window.removeEventListener("mousemove", move);
        window.removeEventListener("mouseup", release);
        document.body.classList.remove("row-dragging");
        setDragging(null);
        setIndicator(null);
        stop.current = null;
      };
      const release = () => {
        end();
        if (!active) return;
        // The click that follows this release must not open or toggle the row.
        suppressed.current = true;
        setTimeout(() => (suppressed.current = false), 0);
        const to = dropTarget(index, insertion);
        if (to !== index) onReorder(list, index, to);
      };
      window.addEventListener("mousemove", move);
      window.addEventListener("mouseup", release);
      stop.current = end;
    },
    [rowsOf, onReorder],
  );

  const isClickSuppressed = useCallback(() => suppressed.current, []);
  return { dragging, indicator, start, isClickSuppressed };
}
