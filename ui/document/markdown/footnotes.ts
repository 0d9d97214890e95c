import type { MarkdownIt, StateCore, Token } from "markdown-it";
import type { RendererRule as RenderRule } from "markdown-it";
import footnote from "markdown-it-footnote";
import { translate } from "../../i18n/i18n";

interface NoteMeta {
  readonly id: number;
  readonly subId?: number;
  readonly label?: string;
}

/**
 * Footnotes as GitHub draws them: `[^label]` references numbered in order of
 * first reference, as `sup > a[data-footnote-ref]`, and the definitions
 * gathered at the end in `section.footnotes`, each with a back-link
 * (`a[data-footnote-backref]`) per reference. Definitions nobody references
 * are left out; `^[inline notes]` are not GitHub's and stay text.
 * Each definition's `li` carries the lines it was written on.
 */
export function addFootnotes(md: MarkdownIt): void {
  md.use(footnote);
  md.inline.ruler.disable("footnote_inline");
  const rules = md.renderer.rules;
  const escape = md.utils.escapeHtml;
  rules.footnote_ref = renderReference;
  rules.footnote_block_open = () =>
    `<section class="footnotes" data-footnotes aria-label="${escape(translate("footnotesLabel"))}">\n<ol>\n`;
  rules.footnote_block_close = () => "</ol>\n</section>\n";
  rules.footnote_open = (tokens, idx, _options, _env, self) => {
    const token = tokens[idx];
    return token ? `<li id="${noteId(token)}"${self.renderAttrs(token)}>\n` : "";
  };
  rules.footnote_close = () => "</li>\n";
  rules.footnote_anchor = (tokens, idx) => {
    const token = tokens[idx];
    return token ? backLink(token, escape) : "";
  };

  // The plug-in lifts definitions out of the token stream and rebuilds them
  // at the end without their lines; note the lines first, give them back after.
  md.core.ruler.before("footnote_tail", "lumvar_footnote_lines", (state: StateCore) => {
    lineRanges(state).clear();
    let label: string | null = null;
    let range: [number, number] | null = null;
    for (const token of state.tokens) {
      if (token.type === "footnote_reference_open") {
        label = noteMeta(token).label ?? null;
        range = null;
      } else if (token.type === "footnote_reference_close") {
        if (label !== null && range) lineRanges(state).set(label, range);
        label = null;
      } else if (label !== null && token.map) {
        range = range ? [Math.min(range[0], token.map[0]), Math.max(range[1], token.map[1])] : [...token.map];
      }
    }
  });
  md.core.ruler.after("footnote_tail", "lumvar_footnote_lines_back", (state: StateCore) => {
    const ranges = lineRanges(state);
    for (const token of state.tokens) {
      if (token.type !== "footnote_open") continue;
      const label = noteMeta(token).label;
      const range = label === undefined ? undefined : ranges.get(label);
      if (range) token.map = [...range];
    }
  });
}

const RANGES = new WeakMap<object, Map<string, [number, number]>>();

function lineRanges(state: StateCore): Map<string, [number, number]> {
  let ranges = RANGES.get(state.env);
  if (!ranges) {
    ranges = new Map();
    RANGES.set(state.env, ranges);
  }
  return ranges;
}

function noteMeta(token: Token): NoteMeta {
  return token.meta as unknown as NoteMeta;
}

function noteNumber(token: Token): number {
  return noteMeta(token).id + 1;
}

function noteId(token: Token): string {
  return `fn-${noteNumber(token)}`;
}

// The first reference to a note is "fnref-N", later ones "fnref-N-2", "fnref-N-3"….
function referenceId(token: Token): string {
  const sub = noteMeta(token).subId ?? 0;
  return sub > 0 ? `fnref-${noteNumber(token)}-${sub + 1}` : `fnref-${noteNumber(token)}`;
}

const renderReference: RenderRule = (tokens, idx) => {
  const token = tokens[idx];
  if (!token) return "";
  return (
    `<sup><a href="#${noteId(token)}" id="${referenceId(token)}" data-footnote-ref>` +
    `${noteNumber(token)}</a></sup>`
  );
};

function backLink(token: Token, escape: (text: string) => string): string {
  const sub = noteMeta(token).subId ?? 0;
  const ref = sub > 0 ? `${noteNumber(token)}-${sub + 1}` : String(noteNumber(token));
  const label = escape(translate("footnoteBackLabel", { ref }));
  // U+FE0E asks for the arrow as text, not as a coloured emoji.
  const mark = sub > 0 ? `↩\uFE0E<sup>${sub + 1}</sup>` : "↩\uFE0E";
  return (
    ` <a href="#${referenceId(token)}" data-footnote-backref class="data-footnote-backref" ` +
    `aria-label="${label}">${mark}</a>`
  );
}
