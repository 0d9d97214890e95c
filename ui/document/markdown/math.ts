import type { MarkdownIt, StateBlock, StateInline, Token } from "markdown-it";

/**
 * Where a formula waits to be typeset: the pipeline writes its TeX source as
 * text into an element of this class, with `data-math-style` "inline" or
 * "display"; the math pass replaces the text with KaTeX's rendering once the
 * library is loaded. Until then, and when the formula fails, the source is
 * what the reader sees.
 */
export const MATH_CLASS = "lumvar-math";
export const MATH_STYLE = "data-math-style";
export type MathStyle = "inline" | "display";

const DOLLAR = 0x24;
const BACKTICK = 0x60;
const BACKSLASH = 0x5c;

/**
 * Math as GitHub reads it:
 * - `$…$` inline, where the opening `$` is not followed by white space and
 *   the next `$` closes it, provided it is not preceded by white space nor
 *   followed by a digit, so prices ("costs $5 and $10") stay text; `\$` is a
 *   dollar sign, in text and in formulas;
 * - `` $`…`$ `` inline, for formulas that clash with Markdown;
 * - `$$…$$` inside a paragraph, and as a block of its own on one line or
 *   between lines that open and close with `$$` (no blank line inside);
 * - fenced blocks whose language is "math".
 * Code spans and code blocks are never read for math.
 */
export function addMath(md: MarkdownIt): void {
  md.inline.ruler.before("escape", "lumvar_math_inline", mathInline);
  md.block.ruler.before("fence", "lumvar_math_block", mathBlock, {
    alt: ["paragraph", "reference", "blockquote", "list"],
  });
  const escape = md.utils.escapeHtml;
  md.renderer.rules.lumvar_math_inline = (tokens, idx) => {
    const token = tokens[idx];
    const style: MathStyle = token?.markup === "$$" ? "display" : "inline";
    return `<span class="${MATH_CLASS}" ${MATH_STYLE}="${style}">${escape(token?.content ?? "")}</span>`;
  };
  md.renderer.rules.lumvar_math_block = (tokens, idx, _options, _env, self) => {
    const token = tokens[idx];
    return token ? displayBlock(token, self.renderAttrs(token), escape) : "";
  };
  const fence = md.renderer.rules.fence;
  md.renderer.rules.fence = (tokens, idx, options, env, self) => {
    const token = tokens[idx];
    if (token && fenceLanguage(token.info) === "math")
      return displayBlock(token, self.renderAttrs(token), escape);
    return fence ? fence(tokens, idx, options, env, self) : "";
  };
}

function displayBlock(token: Token, attrs: string, escape: (text: string) => string): string {
  return `<div class="${MATH_CLASS}" ${MATH_STYLE}="display"${attrs}>${escape(token.content)}</div>\n`;
}

function fenceLanguage(info: string): string {
  return info.trim().split(/\s+/)[0]?.toLowerCase() ?? "";
}

function isSpace(code: number): boolean {
  return code === 0x20 || code === 0x09 || code === 0x0a || code === 0x0d || code === 0x0c;
}

function isDigit(code: number): boolean {
  return code >= 0x30 && code <= 0x39;
}

function mathInline(state: StateInline, silent: boolean): boolean {
  const { src, pos, posMax } = state;
  if (src.charCodeAt(pos) !== DOLLAR) return false;
  const next = src.charCodeAt(pos + 1);
  const found =
    next === BACKTICK
      ? backtickMath(src, pos, posMax)
      : next === DOLLAR
        ? doubleDollarMath(src, pos, posMax)
        : singleDollarMath(src, pos, posMax);
  if (!found) {
    // Not math: the dollars are text. Taking a "$$" whole keeps its second
    // dollar from opening a formula of its own.
    const taken = next === DOLLAR ? 2 : 1;
    if (!silent) state.pending += src.slice(pos, pos + taken);
    state.pos += taken;
    return true;
  }
  if (!silent) {
    const token = state.push("lumvar_math_inline", "math", 0);
    token.content = found.content;
    token.markup = found.markup;
  }
  state.pos = found.end;
  return true;
}

interface Found {
  readonly content: string;
  readonly markup: string;
  /** Just after the closing delimiter. */
  readonly end: number;
}

// A dollar pairs with the next unescaped one: "$5 and $10, $x$" holds one
// formula, x, because the dollar before 10 cannot close the first.
function singleDollarMath(src: string, pos: number, max: number): Found | null {
  const first = pos + 1;
  if (first >= max || isSpace(src.charCodeAt(first))) return null;
  let at = src.indexOf("$", first);
  while (at >= 0 && at < max && src.charCodeAt(at - 1) === BACKSLASH) at = src.indexOf("$", at + 1);
  if (at < 0 || at >= max) return null;
  if (isSpace(src.charCodeAt(at - 1))) return null;
  if (at + 1 < max && isDigit(src.charCodeAt(at + 1))) return null;
  return { content: src.slice(first, at), markup: "$", end: at + 1 };
}

function doubleDollarMath(src: string, pos: number, max: number): Found | null {
  const first = pos + 2;
  const at = src.indexOf("$$", first);
  if (at < 0 || at + 2 > max) return null;
  const content = src.slice(first, at).trim();
  return content === "" ? null : { content, markup: "$$", end: at + 2 };
}

function backtickMath(src: string, pos: number, max: number): Found | null {
  let run = pos + 1;
  while (run < max && src.charCodeAt(run) === BACKTICK) run++;
  const ticks = src.slice(pos + 1, run);
  const closing = `${ticks}$`;
  for (
    let at = src.indexOf(closing, run);
    at >= 0 && at + closing.length <= max;
    at = src.indexOf(closing, at + 1)
  ) {
    // The closing run has exactly as many backticks as the opening one.
    if (src.charCodeAt(at - 1) === BACKTICK) continue;
    const content = src.slice(run, at).trim();
    return content === "" ? null : { content, markup: "$`", end: at + closing.length };
  }
  return null;
}

function lineText(state: StateBlock, line: number): string {
  return state.src.slice(state.bMarks[line]! + state.tShift[line]!, state.eMarks[line]);
}

function mathBlock(state: StateBlock, startLine: number, endLine: number, silent: boolean): boolean {
  if (state.sCount[startLine]! - state.blkIndent >= 4) return false;
  const first = lineText(state, startLine).trimEnd();
  if (!first.startsWith("$$")) return false;
  const opening = first.slice(2);
  let content: string;
  let last = startLine;
  if (opening.length >= 2 && opening.endsWith("$$")) {
    // "$$ … $$" on one line; a line with text after its closing "$$" is a paragraph.
    content = opening.slice(0, -2);
    if (content.includes("$$")) return false;
  } else {
    if (opening.includes("$$")) return false;
    const lines = [opening];
    for (;;) {
      last++;
      if (last >= endLine || state.isEmpty(last) || state.sCount[last]! < state.blkIndent) return false;
      const text = lineText(state, last).trimEnd();
      if (text.endsWith("$$")) {
        lines.push(text.slice(0, -2));
        break;
      }
      if (text.includes("$$")) return false;
      lines.push(text);
    }
    content = lines.join("\n");
  }
  if (content.trim() === "") return false;
  if (silent) return true;
  const token = state.push("lumvar_math_block", "div", 0);
  token.block = true;
  token.content = content.trim();
  token.markup = "$$";
  token.map = [startLine, last + 1];
  state.line = last + 1;
  return true;
}
