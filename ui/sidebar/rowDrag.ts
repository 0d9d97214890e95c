// Reordering rows by dragging them: the rules, apart from the pointer wiring.

/** The two lists whose rows can be dragged. */
export type DragList = "open" | "roots";

/** Vertical travel before a press becomes a drag; anything less is a click. */
export const DRAG_THRESHOLD_PX = 5;

export interface DropIndicator {
  readonly list: DragList;
  /** Insertion index, 0 to the number of rows. */
  readonly index: number;
}

export const dragStarted = (startY: number, y: number): boolean => Math.abs(y - startY) >= DRAG_THRESHOLD_PX;

/** The number of rows whose vertical middle lies above the pointer. */
export function insertionIndex(rows: readonly { top: number; height: number }[], pointerY: number): number {
  return rows.filter((row) => row.top + row.height / 2 < pointerY).length;
}

/** Where the dragged row lands: the row it leaves no longer counts above the gap. */
export function dropTarget(from: number, insertion: number): number {
  return insertion > from ? insertion - 1 : insertion;
}

/** The class that draws the insertion line on a row, if any. */
export function dropClass(
  indicator: DropIndicator | null,
  list: DragList,
  index: number,
  rowCount: number,
): "drop-before" | "drop-after" | undefined {
  if (!indicator || indicator.list !== list) return undefined;
  if (indicator.index === index) return "drop-before";
  if (indicator.index === rowCount && index === rowCount - 1) return "drop-after";
  return undefined;
}
