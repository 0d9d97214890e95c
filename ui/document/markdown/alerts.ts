import type { MarkdownIt, StateCore, Token } from "markdown-it";
import { translate } from "../../i18n/i18n";
import type { MessageKey } from "../../i18n/i18n";

// Lucide's outline icons (ISC, credited in the settings dialog), as the
// shapes inside a 24-unit square. Written out here so the pipeline needs no
// component library.
const INFO = '<circle cx="12" cy="12" r="10"/><path d="M12 16v-4"/><path d="M12 8h.01"/>';
const LIGHTBULB =
  '<path d="M15 14c.2-1 .7-1.7 1.5-2.5 1-.9 1.5-2.2 1.5-3.5A6 6 0 0 0 6 8c0 1 .2 2.2 1.5 3.5.7.7 1.3 1.5 1.5 2.5"/>' +
  '<path d="M9 18h6"/><path d="M10 22h4"/>';
const MESSAGE_EXCLAMATION =
  '<path d="M22 17a2 2 0 0 1-2 2H6.828a2 2 0 0 0-1.414.586l-2.202 2.202A.71.71 0 0 1 2 21.286V5a2 2 0 0 1 2-2h16a2 2 0 0 1 2 2z"/>' +
  '<path d="M12 15h.01"/><path d="M12 7v4"/>';
const TRIANGLE_EXCLAMATION =
  '<path d="m21.73 18-8-14a2 2 0 0 0-3.48 0l-8 14A2 2 0 0 0 4 21h16a2 2 0 0 0 1.73-3"/>' +
  '<path d="M12 9v4"/><path d="M12 17h.01"/>';
const OCTAGON_EXCLAMATION =
  '<path d="M12 16h.01"/><path d="M12 8v4"/>' +
  '<path d="M15.312 2a2 2 0 0 1 1.414.586l4.688 4.688A2 2 0 0 1 22 8.688v6.624a2 2 0 0 1-.586 1.414l-4.688 4.688a2 2 0 0 1-1.414.586H8.688a2 2 0 0 1-1.414-.586l-4.688-4.688A2 2 0 0 1 2 15.312V8.688a2 2 0 0 1 .586-1.414l4.688-4.688A2 2 0 0 1 8.688 2z"/>';

/** The five kinds of callout, keyed by the word between "[!" and "]" in lower case. */
const KINDS = {
  note: { title: "alertNote", icon: INFO },
  tip: { title: "alertTip", icon: LIGHTBULB },
  important: { title: "alertImportant", icon: MESSAGE_EXCLAMATION },
  warning: { title: "alertWarning", icon: TRIANGLE_EXCLAMATION },
  caution: { title: "alertCaution", icon: OCTAGON_EXCLAMATION },
} as const satisfies Record<string, { title: MessageKey; icon: string }>;

type AlertKind = keyof typeof KINDS;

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
  return `<p class="markdown-alert-title">${iconSvg(icon)}${escape(translate(title))}</p>\n`;
}

function iconSvg(shapes: string): string {
  return (
    '<svg class="lumvar-alert-icon" viewBox="0 0 24 24" width="16" height="16" fill="none" stroke="currentColor" ' +
    `stroke-width="2" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true">${shapes}</svg>`
  );
}
