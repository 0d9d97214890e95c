import { translate } from "../../i18n/i18n";
import { addCopyButtons } from "./copyButtons";
import { addZoomButtons, mermaidFences, renderDiagrams, type PrepareFigure } from "./diagrams";
import type { MermaidLoad } from "./mermaidLoader";

export interface DiagramPassHooks {
  /** Puts a diagram's source on the clipboard (its copy button). */
  readonly copyText: (text: string) => Promise<unknown>;
  /** Tells the reader something went wrong (already localised). */
  readonly onNotice: (text: string) => void;
  /** Shows a drawn diagram's SVG enlarged. */
  readonly onZoomFigure: (svg: string) => void;
  /** The layout changed under the reader: called once diagrams are in, if any were drawn. */
  readonly afterDrawn: () => void;
  /** Readies each drawing before it enters the page. */
  prepareFigure?: PrepareFigure;
  /** Passes a change mark on from a code block to the diagram drawn in its place. */
  carryMark?: (from: Element, to: Element) => void;
  /** The library; the shared lazy load unless a test hands in its own. */
  load?: MermaidLoad;
}

/**
 * Starts drawing the body's diagrams once the rendered document has been
 * painted, so the text is readable (and scrolled into place) before the
 * library has even loaded. Gives the cancel for the next render or the
 * view's removal; a cancelled pass touches nothing more.
 */
export function scheduleDiagramPass(body: HTMLElement, hooks: DiagramPassHooks): () => void {
  if (mermaidFences(body).length === 0) return () => undefined;
  const win = body.ownerDocument.defaultView ?? window;
  let cancelled = false;
  let timer: ReturnType<typeof setTimeout> | undefined;
  // The frame callback runs before that frame is painted; the timer after it.
  const frame = win.requestAnimationFrame(() => {
    timer = setTimeout(() => void runPass(body, () => cancelled, hooks));
  });
  return () => {
    cancelled = true;
    win.cancelAnimationFrame(frame);
    clearTimeout(timer);
  };
}

async function runPass(body: HTMLElement, cancelled: () => boolean, hooks: DiagramPassHooks): Promise<void> {
  let drew: boolean;
  try {
    drew = await renderDiagrams(body, cancelled, hooks);
  } catch (error) {
    if (!cancelled()) {
      const text = error instanceof Error ? error.message : String(error);
      hooks.onNotice(translate("mermaidError", { error: text }));
    }
    return;
  }
  if (!drew || cancelled()) return;
  // The new containers get their buttons; blocks that have them are skipped.
  addCopyButtons(
    body,
    translate("copyCodeBlock"),
    (text) => hooks.copyText(text),
    () => hooks.onNotice(translate("copyFailed")),
  );
  addZoomButtons(body, translate("zoomFigure"), hooks.onZoomFigure);
  hooks.afterDrawn();
}
