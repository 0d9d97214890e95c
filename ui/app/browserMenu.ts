// The web view's own context menu offers Back, Forward, Stop and Reload, which
// mean nothing in this window (Reload would restart the whole interface). It
// is kept only where it edits or copies text: in text fields, and over a
// selection. Rows and documents that have menus of their own prevent it first.

function offersTextActions(target: EventTarget | null): boolean {
  if (!(target instanceof Node)) return false;
  const element = target instanceof Element ? target : target.parentElement;
  if (element?.closest("input, textarea, [contenteditable]:not([contenteditable='false'])")) return true;
  const selection = window.getSelection();
  if (!selection || selection.isCollapsed || selection.toString().trim() === "") return false;
  for (let i = 0; i < selection.rangeCount; i++) {
    if (selection.getRangeAt(i).intersectsNode(target)) return true;
  }
  return false;
}

/** Keeps the web view's menu to text; returns the function that lets it everywhere again. */
export function keepBrowserMenuToText(): () => void {
  const onMenu = (event: MouseEvent) => {
    if (!event.defaultPrevented && !offersTextActions(event.target)) event.preventDefault();
  };
  window.addEventListener("contextmenu", onMenu);
  return () => window.removeEventListener("contextmenu", onMenu);
}
