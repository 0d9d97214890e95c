import { translate } from "../i18n/i18n";
import { addCopyButtons } from "./copyButtons";
import { linkFileNames } from "./fileLinks";
import { applyImagePolicy } from "./images";
import { loadedKatex } from "./katexLoader";
import { typesetMath } from "./mathPass";
import { PLAIN_TEXT_THRESHOLD, renderMarkdownFragment, type PhaseMark } from "./pipeline";

export interface RenderTarget {
  readonly filePath: string;
  readonly content: string;
  readonly roots: readonly string[];
  /** Puts a code block's text on the clipboard. */
  copyText(text: string): Promise<unknown>;
  /** Tells the reader something went wrong (already localised). */
  onNotice(text: string): void;
}

/**
 * Replaces the body's content with the document: rendered and post-processed,
 * or, above the plain-text threshold, its raw text without any parsing.
 * Gives whether plain-text mode was used.
 */
export function renderDocumentBody(body: HTMLElement, target: RenderTarget, mark?: PhaseMark): boolean {
  const { filePath, content, roots } = target;
  if (content.length > PLAIN_TEXT_THRESHOLD) {
    const pre = body.ownerDocument.createElement("pre");
    pre.className = "lumvar-plain";
    pre.textContent = content;
    body.replaceChildren(pre);
    return true;
  }
  const fragment = renderMarkdownFragment(content, mark);
  // Once KaTeX is in, formulas are typeset before the document is shown, so
  // a reload never flashes their source; the first document with math waits
  // for the library instead (scheduleMathPass).
  const katex = loadedKatex();
  if (katex) {
    typesetMath(fragment, katex);
    mark?.("math");
  }
  applyImagePolicy(fragment, filePath, roots);
  mark?.("image policy");
  linkFileNames(fragment, filePath, roots);
  mark?.("file links");
  body.replaceChildren(fragment);
  mark?.("insert");
  // Last, and on the live page: the buttons depend on the blocks' computed position.
  addCopyButtons(
    body,
    translate("copyCodeBlock"),
    (text) => target.copyText(text),
    () => target.onNotice(translate("copyFailed")),
  );
  mark?.("copy buttons");
  return false;
}
