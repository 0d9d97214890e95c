import { host } from "../../bridge/commands";
import { translate } from "../../i18n/i18n";

export type PaneSide = "main" | "right";

export interface PrintOptions {
  /** Shows an error notice. */
  onError(text: string): void;
  /** Makes light print copies of the pane's diagrams; its failure never stops the print. */
  prepareDiagrams?(body: HTMLElement): Promise<unknown>;
}

/**
 * Prints the focused pane's document. The print style sheet hides everything
 * but that pane; the class on the page body tells it which one.
 */
export async function printFocusedPane(focused: PaneSide, options: PrintOptions): Promise<void> {
  const selector =
    focused === "right" ? ".pane-right .markdown-body" : ".pane:not(.pane-right) .markdown-body";
  const body = document.querySelector<HTMLElement>(selector);
  if (!body) return;
  document.body.classList.toggle("print-right", focused === "right");
  document.body.classList.toggle("print-main", focused === "main");
  // A long document still going in prints only once all of it is there. The
  // body renderer comes with the document view's chunk, which a shown document
  // has loaded already; a static import would put the whole Markdown engine
  // into the window's first script.
  const { bodyComplete } = await import("./bodyRenderer");
  await bodyComplete(body);
  try {
    await options.prepareDiagrams?.(body);
  } catch {
    // The diagrams then print as they are on screen.
  }
  try {
    await host.printWebview();
  } catch {
    options.onError(translate("printFailed"));
  }
}
