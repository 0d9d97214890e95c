import { shellOps } from "../../bridge/commands";
import { translate } from "../../i18n/i18n";
import { closestOwn } from "../passes/ownMarkup";
import { hasScheme, isMarkdownPath, resolveDocumentRef, splitFragment } from "../markdown/paths";

/** What a link in a document points at, for the link context menu. */
export type LinkTarget =
  { readonly kind: "md"; readonly path: string } | { readonly kind: "url"; readonly url: string };

/** A second click within this long of a click that opened a document keeps that document open. */
export const PIN_WINDOW_MS = 400;

const WEB_URL = /^https?:/i;
// Image-map areas are links too; they must not navigate the page either.
const LINK = "a, area";

/** The document a click just opened, pinned by a quick further click anywhere in the body. */
export class PendingOpen {
  private path: string | null = null;
  private until = 0;

  record(path: string, now: number): void {
    this.path = path;
    this.until = now + PIN_WINDOW_MS;
  }

  /** Consumes the pending open; gives its path while it is still fresh. */
  take(now: number): string | null {
    const path = this.path;
    this.path = null;
    return path !== null && now <= this.until ? path : null;
  }
}

/** The application's side of link handling; the view forwards its own callbacks. */
export interface LinkActions {
  /** Opens a Markdown file; with a fragment, scrolled to the heading it names once shown. */
  readonly onOpenMarkdown: (path: string, fragment?: string) => void;
  readonly onPinMarkdown: (path: string) => void;
  readonly onOpenInRightPane: (path: string) => void;
  readonly onLinkMenu: (target: LinkTarget, x: number, y: number) => void;
  readonly onNotice: (text: string) => void;
  readonly onOutlineOpenChange?: (open: boolean) => void;
  readonly onZoomFigure?: (svg: string) => void;
}

export interface LinkContext extends LinkActions {
  readonly body: HTMLElement;
  readonly filePath: string;
  readonly roots: readonly string[];
  readonly outlineOpen: boolean;
  readonly pending: PendingOpen;
  readonly now: number;
  /** Scrolls to the heading a fragment names, as a jump the pane's history keeps; false when none matches. */
  readonly jumpToFragment: (fragment: string) => boolean;
}

/** The parts of a mouse event the handlers read; React's and the DOM's both fit. */
export interface PointerEventLike {
  readonly target: EventTarget | null;
  readonly button: number;
  readonly clientX: number;
  readonly clientY: number;
  preventDefault(): void;
}

/** Opens a web address in the default browser; the page itself never navigates. */
export function openUrl(url: string): Promise<unknown> {
  return shellOps.openUrl(url);
}

function targetElement(event: PointerEventLike): Element | null {
  const target = event.target as Node | null;
  if (!target) return null;
  return target.nodeType === Node.ELEMENT_NODE ? (target as Element) : target.parentElement;
}

function closestIn(body: HTMLElement, start: Element | null, selector: string): Element | null {
  const found = start?.closest(selector) ?? null;
  return found && body.contains(found) ? found : null;
}

function resolveMarkdownHref(ctx: LinkContext, href: string): string | null {
  const path = resolveDocumentRef(ctx.filePath, splitFragment(href).path, ctx.roots);
  return path !== null && isMarkdownPath(path) ? path : null;
}

/** Primary click anywhere in the document body. */
export function handleBodyClick(event: PointerEventLike, ctx: LinkContext): void {
  if (ctx.outlineOpen) ctx.onOutlineOpenChange?.(false);
  const pinned = ctx.pending.take(ctx.now);
  if (pinned !== null) {
    event.preventDefault();
    ctx.onPinMarkdown(pinned);
    return;
  }
  const element = targetElement(event);
  // Only what the view itself made counts: a document's own copy of this markup is plain content.
  const diagram = closestOwn(ctx.body, element, "diagram");
  if (diagram) {
    event.preventDefault();
    const svg = diagram.querySelector(":scope > svg");
    if (svg) ctx.onZoomFigure?.(svg.outerHTML);
    return;
  }
  const fileLink = closestOwn(ctx.body, element, "file-link");
  if (fileLink) {
    event.preventDefault();
    const path = fileLink.getAttribute("data-path");
    if (path) openMarkdown(ctx, path);
    return;
  }
  const anchor = closestIn(ctx.body, element, LINK);
  if (anchor) {
    event.preventDefault();
    followHref(ctx, anchor.getAttribute("href") ?? "");
  }
}

function openMarkdown(ctx: LinkContext, path: string, fragment: string | null = null): void {
  if (path === ctx.filePath && fragment) {
    // The file is already shown here: only the heading is new.
    jumpWithin(ctx, fragment);
    return;
  }
  ctx.pending.record(path, ctx.now);
  if (fragment) ctx.onOpenMarkdown(path, fragment);
  else ctx.onOpenMarkdown(path);
}

// A fragment that names no heading leaves the reader where they are, as in a browser.
function jumpWithin(ctx: LinkContext, fragment: string): void {
  ctx.jumpToFragment(fragment);
}

function followHref(ctx: LinkContext, href: string): void {
  if (href.startsWith("#")) {
    if (href.length > 1) jumpWithin(ctx, href.slice(1));
    return;
  }
  if (WEB_URL.test(href)) {
    openUrl(href).catch(() => ctx.onNotice(translate("openUrlFailed")));
    return;
  }
  const { path: ref, fragment } = splitFragment(href);
  // A query alone ("?id=foo#usage") points into this document.
  const path =
    ref === "" && href.startsWith("?") ? ctx.filePath : resolveDocumentRef(ctx.filePath, ref, ctx.roots);
  if (path === null) ctx.onNotice(translate("linkBlocked"));
  else if (isMarkdownPath(path)) openMarkdown(ctx, path, fragment);
  else ctx.onNotice(translate("nonMarkdownLink"));
}

/**
 * Heading ids are percent-encoded lower-case text, while people write
 * fragments as they read them ("#Hello-World", "#日本語"), so three spellings
 * are tried in turn.
 */
export function fragmentCandidates(fragment: string): string[] {
  let decoded = fragment;
  try {
    decoded = decodeURIComponent(fragment);
  } catch {
    // Keep the fragment as written.
  }
  const candidates = [fragment, decoded];
  try {
    candidates.push(encodeURIComponent(decoded.toLowerCase()));
  } catch {
    // A lone surrogate cannot be encoded; the other spellings still count.
  }
  return candidates;
}

// Documentation sites make heading ids their own way: a leading underscore
// ("#_install"), the section number kept or dropped ("#1-introduction" for
// "Introduction"), punctuation removed ("#whats-new" for "What's new?"). When
// no id matches exactly, ids are compared in a form that ignores all three.
function looseId(id: string): string {
  let text = id;
  try {
    text = decodeURIComponent(id);
  } catch {
    // Compare the id as written.
  }
  return text
    .toLowerCase()
    .replace(/[\s_]+/g, "-")
    .replace(/[^\p{L}\p{N}-]+/gu, "")
    .replace(/^[-\p{N}]+(?=\p{L})/u, "")
    .replace(/-+/g, "-")
    .replace(/^-|-$/g, "");
}

/** The id among `ids` that a fragment names: exact spellings first, then the loose form; null when none. */
export function headingIdFor(ids: readonly string[], fragment: string): string | null {
  for (const candidate of fragmentCandidates(fragment)) {
    if (ids.includes(candidate)) return candidate;
  }
  const wanted = looseId(fragment);
  if (wanted === "") return null;
  return ids.find((id) => looseId(id) === wanted) ?? null;
}

/** Scrolls the body to the element a fragment names; false when the document has none. */
export function scrollToFragment(body: HTMLElement, fragment: string): boolean {
  const withId = Array.from(body.querySelectorAll("[id]"));
  const id = headingIdFor(
    withId.map((element) => element.id),
    fragment,
  );
  const target = id === null ? undefined : withId.find((element) => element.id === id);
  target?.scrollIntoView({ block: "start" });
  return target !== undefined;
}

/** Middle click: Markdown targets open in the right pane; nothing else happens. */
export function handleBodyAuxClick(event: PointerEventLike, ctx: LinkContext): void {
  if (event.button !== 1) return;
  const element = targetElement(event);
  const fileLink = closestOwn(ctx.body, element, "file-link");
  const filePath = fileLink?.getAttribute("data-path");
  if (fileLink && filePath) {
    event.preventDefault();
    ctx.onOpenInRightPane(filePath);
    return;
  }
  const anchor = closestIn(ctx.body, element, LINK);
  if (!anchor) return;
  event.preventDefault();
  const href = anchor.getAttribute("href") ?? "";
  if (href.startsWith("#") || hasScheme(href)) return;
  const path = resolveMarkdownHref(ctx, href);
  if (path !== null) ctx.onOpenInRightPane(path);
}

/** Context menu on a link: the application shows its own menu for Markdown and web targets. */
export function handleBodyContextMenu(event: PointerEventLike, ctx: LinkContext): void {
  const element = targetElement(event);
  const fileLink = closestOwn(ctx.body, element, "file-link");
  const filePath = fileLink?.getAttribute("data-path");
  let target: LinkTarget | null = null;
  if (fileLink && filePath) {
    target = { kind: "md", path: filePath };
  } else {
    const anchor = closestIn(ctx.body, element, LINK);
    if (anchor) target = anchorMenuTarget(ctx, anchor.getAttribute("href") ?? "");
  }
  if (target === null) return;
  event.preventDefault();
  ctx.onLinkMenu(target, event.clientX, event.clientY);
}

function anchorMenuTarget(ctx: LinkContext, href: string): LinkTarget | null {
  if (WEB_URL.test(href)) return { kind: "url", url: href };
  if (href.startsWith("#") || hasScheme(href)) return null;
  const path = resolveMarkdownHref(ctx, href);
  return path === null ? null : { kind: "md", path };
}
