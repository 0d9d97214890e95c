import { host } from "../bridge/commands";
import type { FileContent } from "../bridge/commands";
import type { AppState, Pane } from "../state/appState";
import { selectionToMarkdown } from "../document";
import { translate } from "../i18n/i18n";
import type { Notify } from "../state/deps";
import { isTextField, selectedFieldText } from "./textFields";

// Select-all and copy-as-Markdown act on the document the reader is in: the
// focused pane's, or, for a copy, the pane that holds the selection.

export interface PaneDocuments {
  readonly state: Pick<AppState, "focusedPane" | "mainDoc" | "rightDoc">;
  /** The page to look in; the live one unless a test hands in another. */
  readonly page?: Document;
}

const BODY = ".markdown-body";

// A document may write the view's class names in its own markup (a pane and
// a body inside its body); the view's bodies are the ones no other body
// holds, and only their ancestors, never the document, say which pane.
const paneHolding = (body: Element): Pane => (body.closest(".pane-right") ? "right" : "main");

function viewBodies(page: Document): HTMLElement[] {
  return Array.from(page.querySelectorAll<HTMLElement>(BODY)).filter(
    (body) => body.closest(".pane") !== null && body.parentElement?.closest(BODY) == null,
  );
}

/** The rendered document body of a pane, if it shows one. */
export function paneBody(pane: Pane, page: Document = document): HTMLElement | null {
  return viewBodies(page).find((body) => paneHolding(body) === pane) ?? null;
}

const docOf = (state: PaneDocuments["state"], pane: Pane): FileContent | null =>
  pane === "right" ? state.rightDoc : state.mainDoc;

export function selectAllInPane({ state, page = document }: PaneDocuments): void {
  const active = page.activeElement;
  if (isTextField(active)) {
    active.select();
    return;
  }
  const body = paneBody(state.focusedPane, page);
  if (body) page.defaultView?.getSelection()?.selectAllChildren(body);
}

/** What the copy command puts on the clipboard, or null when there is nothing to copy. */
export function markdownToCopy({ state, page = document }: PaneDocuments): string | null {
  const active = page.activeElement;
  if (isTextField(active)) return selectedFieldText(active) || null;
  const wholeFile = () => docOf(state, state.focusedPane)?.content ?? null;
  const selection = page.defaultView?.getSelection();
  if (!selection || selection.rangeCount === 0 || selection.isCollapsed) return wholeFile();
  const range = selection.getRangeAt(0);
  const node = range.commonAncestorContainer;
  const holder = node instanceof Element ? node : node.parentElement;
  const body = holder ? viewBodies(page).find((candidate) => candidate.contains(holder)) : undefined;
  const source = body ? docOf(state, paneHolding(body))?.content : undefined;
  if (!body || source === undefined) return wholeFile();
  return selectionToMarkdown(body, source, range, selection.toString());
}

export async function copyMarkdownSelectionOrFile(
  deps: PaneDocuments & { readonly notify: Notify },
): Promise<void> {
  const text = markdownToCopy(deps);
  if (text === null) return;
  try {
    await host.copyText(text);
    deps.notify("info", translate("markdownCopied"));
  } catch {
    deps.notify("error", translate("copyFailed"));
  }
}
