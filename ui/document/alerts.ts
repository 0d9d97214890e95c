import type { MarkdownIt, StateCore, Token } from "markdown-it";
import * as cautionIcon from "lucide-react/icons/octagon-exclamation-point";
import * as importantIcon from "lucide-react/icons/message-square-exclamation-point";
import * as noteIcon from "lucide-react/icons/info";
import * as tipIcon from "lucide-react/icons/lightbulb";
import * as warningIcon from "lucide-react/icons/triangle-exclamation-point";
import { translate } from "../i18n/i18n";
import type { MessageKey } from "../i18n/i18n";

/** The five kinds of callout, keyed by the word between "[!" and "]" in lower case. */
const KINDS = {
  note: { title: "alertNote", icon: iconData(noteIcon) },
  tip: { title: "alertTip", icon: iconData(tipIcon) },
  important: { title: "alertImportant", icon: iconData(importantIcon) },
  warning: { title: "alertWarning", icon: iconData(warningIcon) },
  caution: { title: "alertCaution", icon: iconData(cautionIcon) },
} as const satisfies Record<string, { title: MessageKey; icon: IconData }>;

type AlertKind = keyof typeof KINDS;

interface IconData {
  readonly node: readonly (readonly [string, Readonly<Record<string, string>>])[];
}

// Each of Lucide's icon modules also exports the shapes its component draws;
// the package's types name only the component.
function iconData(module: object): IconData {
  return (module as { readonly __iconData: IconData }).__iconData;
}

// The marker stands alone on the quote's first line, in any case, as GitHub
// reads it; text after it on that line makes the quote an ordinary one.
const MARKER = /^\[!([a-z]+)\][ \t]*(?:\n|$)/i;

const TITLE_TOKEN = "lumvar_alert_title";

/**
 * Block quotes that open with `[!NOTE]`, `[!TIP]`, `[!IMPORTANT]`,
 * `[!WARNING]` or `[!CAUTION]` become GitHub's callouts:
 * `div.markdown-alert.markdown-alert-KIND` led by a `p.markdown-alert-title`
 * with its icon. Only quotes at the top level count (GitHub does not nest
 * alerts in other blocks); any other word leaves the quote as it is.
 */
export function addAlerts(md: MarkdownIt): void {
  // Before the inline pass, so the marker never becomes text or a link label.
  md.core.ruler.after("block", "lumvar_alerts", (state: StateCore) => {
    const tokens = state.tokens;
    for (let i = 0; i < tokens.length; i++) {
      const open = tokens[i];
      if (open?.type === "blockquote_open" && open.level === 0) convertQuote(state, i);
    }
  });
  const escape = md.utils.escapeHtml;
  md.renderer.rules[TITLE_TOKEN] = (tokens, idx) =>
    titleHtml((tokens[idx]?.info ?? "note") as AlertKind, escape);
}

function convertQuote(state: StateCore, at: number): void {
  const tokens = state.tokens;
  const paragraph = tokens[at + 1];
  const inline = tokens[at + 2];
  if (paragraph?.type !== "paragraph_open" || inline?.type !== "inline") return;
  const match = MARKER.exec(inline.content);
  const kind = match?.[1]?.toLowerCase();
  if (!match || !kind || !Object.hasOwn(KINDS, kind)) return;
  const close = closingQuote(tokens, at);
  if (close < 0) return;
  for (const index of [at, close]) {
    const token = tokens[index];
    if (token) token.tag = "div";
  }
  tokens[at]?.attrJoin("class", `markdown-alert markdown-alert-${kind}`);

  const title = new state.Token(TITLE_TOKEN, "p", 0);
  title.block = true;
  title.info = kind;
  const rest = inline.content.slice(match[0].length);
  if (rest.trim() === "") {
    // The marker was the whole paragraph: the title takes its place.
    tokens.splice(at + 1, 3, title);
    return;
  }
  inline.content = rest;
  // The paragraph now starts on the line after the marker.
  for (const token of [paragraph, inline]) {
    if (token.map) token.map = [token.map[0] + 1, token.map[1]];
  }
  tokens.splice(at + 1, 0, title);
}

function closingQuote(tokens: readonly Token[], at: number): number {
  const level = tokens[at]?.level;
  for (let i = at + 1; i < tokens.length; i++) {
    const token = tokens[i];
    if (token?.type === "blockquote_close" && token.level === level) return i;
  }
  return -1;
}

function titleHtml(kind: AlertKind, escape: (text: string) => string): string {
  const { title, icon } = KINDS[kind];
  return `<p class="markdown-alert-title">${iconSvg(icon, escape)}${escape(translate(title))}</p>\n`;
}

// Lucide's outline icons, drawn in the title's colour.
function iconSvg(icon: IconData, escape: (text: string) => string): string {
  const parts = icon.node.map(([tag, attrs]) => {
    const list = Object.entries(attrs)
      .filter(([name]) => name !== "key")
      .map(([name, value]) => ` ${name}="${escape(value)}"`)
      .join("");
    return `<${tag}${list}></${tag}>`;
  });
  return (
    '<svg class="lumvar-alert-icon" viewBox="0 0 24 24" width="16" height="16" fill="none" stroke="currentColor" ' +
    `stroke-width="2" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true">${parts.join("")}</svg>`
  );
}
