// The tree answers the keys of a desktop tree view: Up and Down move between
// the rows shown, Home and End go to the ends, Right opens a folder or enters
// it, Left closes it or goes to its parent, Enter keeps a file open (as a
// double-click does) and Space previews it (as a click does).

/** One row as the keys see it; `parent` is the index of the folder row holding it, -1 at the top. */
export interface KeyRow {
  readonly kind: "folder" | "file";
  readonly expanded: boolean;
  readonly parent: number;
}

export type TreeKeyAction =
  | { readonly kind: "focus"; readonly index: number }
  | { readonly kind: "toggle"; readonly index: number }
  | { readonly kind: "preview"; readonly index: number }
  | { readonly kind: "pin"; readonly index: number };

/** What a key does on row `at` (-1: no row has focus); null leaves the key to the page. */
export function treeKeyAction(key: string, rows: readonly KeyRow[], at: number): TreeKeyAction | null {
  if (rows.length === 0) return null;
  const focus = (index: number): TreeKeyAction => ({ kind: "focus", index });
  const row = rows[at];
  switch (key) {
    case "ArrowDown":
      return focus(Math.min(at + 1, rows.length - 1));
    case "ArrowUp":
      return focus(at < 0 ? 0 : Math.max(at - 1, 0));
    case "Home":
      return focus(0);
    case "End":
      return focus(rows.length - 1);
  }
  if (!row) return null;
  switch (key) {
    case "ArrowRight":
      if (row.kind !== "folder") return null;
      if (!row.expanded) return { kind: "toggle", index: at };
      return rows[at + 1]?.parent === at ? focus(at + 1) : null;
    case "ArrowLeft":
      if (row.kind === "folder" && row.expanded) return { kind: "toggle", index: at };
      return row.parent >= 0 ? focus(row.parent) : null;
    case "Enter":
      return row.kind === "file" ? { kind: "pin", index: at } : { kind: "toggle", index: at };
    case " ":
      return row.kind === "file" ? { kind: "preview", index: at } : { kind: "toggle", index: at };
    default:
      return null;
  }
}

const ROW = "button.tree-row";

/** The tree's rows in the order shown, with what the keys need to know of each. */
export function keyRowsOf(container: Element): { buttons: HTMLButtonElement[]; rows: KeyRow[] } {
  const buttons = Array.from(container.querySelectorAll<HTMLButtonElement>(ROW));
  const indexOf = new Map(buttons.map((button, index) => [button, index]));
  const rows = buttons.map((button): KeyRow => {
    const item = button.closest("li");
    const holder = item?.parentElement?.closest("li");
    const parentButton = holder?.querySelector<HTMLButtonElement>(`:scope > ${ROW}, :scope > div > ${ROW}`);
    return {
      kind: button.classList.contains("tree-file") ? "file" : "folder",
      expanded: button.getAttribute("aria-expanded") === "true",
      parent: parentButton ? (indexOf.get(parentButton) ?? -1) : -1,
    };
  });
  return { buttons, rows };
}

/**
 * Moves the keyboard focus to the main pane's document, waiting a few frames
 * for the pane to appear when it showed none before.
 */
export function focusMainDocument(page: Document = document, frames = 30): void {
  const scroller = page.querySelector<HTMLElement>(".pane:not(.pane-right) .markdown-scroller");
  if (scroller) {
    scroller.focus({ preventScroll: true });
    return;
  }
  if (frames > 0) page.defaultView?.requestAnimationFrame(() => focusMainDocument(page, frames - 1));
}

/**
 * The tree's key handler: acts on the focused row and leaves every other key
 * (and any key with a modifier) to the page. `handlers.onPinFile` keeps a file.
 */
export function handleTreeKey(
  event: KeyboardEvent,
  container: Element,
  onPinFile: (path: string) => void,
): void {
  if (event.ctrlKey || event.altKey || event.metaKey || event.shiftKey) return;
  const { buttons, rows } = keyRowsOf(container);
  const at = buttons.indexOf(event.target as HTMLButtonElement);
  if (at < 0) return;
  const action = treeKeyAction(event.key, rows, at);
  const button = action ? buttons[action.index] : undefined;
  if (!action || !button) return;
  event.preventDefault();
  switch (action.kind) {
    case "focus":
      button.focus();
      button.scrollIntoView({ block: "nearest" });
      return;
    case "toggle":
    case "preview":
      // The row's own click: no pointer, so the focus stays on it.
      button.click();
      return;
    case "pin":
      if (button.dataset.path) onPinFile(button.dataset.path);
      return;
  }
}
