import { beforeAll, describe, expect, it } from "vitest";
import corpus from "./fixtures/xss-corpus.json";
import { addZoomButtons } from "../passes/diagrams";
import { applyImagePolicy } from "../passes/images";
import { loadKatex } from "../passes/katexLoader";
import { handleBodyAuxClick, handleBodyClick, handleBodyContextMenu, PendingOpen } from "../links/links";
import { renderMarkdown } from "./pipeline";
import { BodyRenderer } from "../body/bodyRenderer";

const ROOTS = ["/w/docs"];
const DOC = "/w/docs/readme.md";

const FORBIDDEN_ELEMENTS =
  "script, base, meta, link, iframe, frame, frameset, object, embed, applet, portal, form, button:not(.lumvar-copy-btn), textarea, select, dialog";
const URL_ATTRIBUTES = [
  "href",
  "xlink:href",
  "src",
  "srcset",
  "srcdoc",
  "action",
  "formaction",
  "poster",
  "background",
  "data",
  "codebase",
  "cite",
  "values",
  "to",
  "from",
  "by",
];
const SCRIPT_URL = /javascript:|vbscript:|data:text\/html/;

/** What a browser would make of an attribute value before reading it as a URL. */
function urlForm(value: string): string {
  // eslint-disable-next-line no-control-regex
  return value.replace(/[\u0000-\u0020]/g, "").toLowerCase();
}

function problems(body: Element): string[] {
  const found: string[] = [];
  for (const element of body.querySelectorAll(FORBIDDEN_ELEMENTS))
    found.push(`element <${element.localName}>`);
  for (const element of body.querySelectorAll("*")) {
    for (const attribute of Array.from(element.attributes)) {
      if (attribute.localName.toLowerCase().startsWith("on")) found.push(`handler ${attribute.name}`);
      if (URL_ATTRIBUTES.includes(attribute.name) && SCRIPT_URL.test(urlForm(attribute.value))) {
        found.push(`script URL in ${attribute.name}`);
      }
    }
  }
  for (const img of body.querySelectorAll("img")) {
    const src = img.getAttribute("src") ?? "";
    if (!src.startsWith("lumvar-asset://localhost/") && !src.startsWith("data:"))
      found.push(`image source ${src}`);
    if (img.hasAttribute("srcset")) found.push("image srcset");
  }
  return found;
}

describe("known XSS payloads", () => {
  // The view typesets formulas during the render once KaTeX is in, so every
  // payload also passes through the math pass and its sanitiser.
  beforeAll(async () => {
    await loadKatex();
  });

  it.each(corpus)("$kind: $payload", ({ payload }) => {
    // As a string, and as the view inserts it.
    const parsed = document.createElement("div");
    parsed.innerHTML = renderMarkdown(payload);
    applyImagePolicy(parsed, DOC, ROOTS);
    const viewed = document.createElement("div");
    document.body.replaceChildren(viewed);
    const target = {
      filePath: DOC,
      content: payload,
      roots: ROOTS,
      copyText: () => Promise.resolve(null),
      onNotice: () => {},
    };
    BodyRenderer.of(viewed).render(target);
    expect(problems(parsed)).toEqual([]);
    expect(problems(viewed)).toEqual([]);
  });

  // A reload renders only the blocks that changed, each group sanitised on
  // its own: the payload arriving in the middle of a document already shown
  // takes that path, and must come out as the whole render does.
  it.each(corpus)("on reload, $kind: $payload", ({ payload }) => {
    const viewed = document.createElement("div");
    document.body.replaceChildren(viewed);
    const target = (content: string) => ({
      filePath: DOC,
      content,
      roots: ROOTS,
      reuseKey: "reload",
      copyText: () => Promise.resolve(null),
      onNotice: () => {},
    });
    BodyRenderer.of(viewed).render(target("# Notes\n\nFirst paragraph.\n\nLast paragraph.\n"));
    const first = viewed.querySelector("p");
    const content = `# Notes\n\nFirst paragraph.\n\n${payload}\n\nLast paragraph.\n`;
    BodyRenderer.of(viewed).render(target(content));
    expect(problems(viewed)).toEqual([]);
    const whole = document.createElement("div");
    BodyRenderer.of(whole).render(target(content));
    expect(viewed.innerHTML).toBe(whole.innerHTML);
    // The paragraph before it is kept, except where the document renders
    // whole: footnotes, and a frameset, after which the parser reads the
    // rest differently than from a fresh start.
    if (!/\[\^|<frameset/i.test(payload)) expect(viewed.querySelector("p")).toBe(first);
  });

  // Markup dressed as the view's own (diagrams, file links, error lines) is
  // ordinary content: no buttons, and no click, middle click or context menu
  // on it reaches the lightbox, the panes or the link menu.
  it.each(corpus.filter(({ kind }) => kind === "impersonation"))(
    "inert lookalike: $payload",
    ({ payload }) => {
      const body = document.createElement("div");
      document.body.replaceChildren(body);
      BodyRenderer.of(body).render({
        filePath: DOC,
        content: payload,
        roots: ROOTS,
        copyText: () => Promise.resolve(null),
        onNotice: () => {},
      });
      addZoomButtons(body, "Zoom diagram", () => {
        throw new Error("zoomed a forgery");
      });
      const buttons = Array.from(
        body.querySelectorAll("button"),
        (button) => button.parentElement?.localName,
      );
      expect(buttons.every((parent) => parent === "pre")).toBe(true);
      const acted: string[] = [];
      const ctx = {
        body,
        filePath: DOC,
        roots: ROOTS,
        outlineOpen: false,
        pending: new PendingOpen(),
        now: 0,
        onOpenMarkdown: (path: string) => acted.push(`open ${path}`),
        onPinMarkdown: (path: string) => acted.push(`pin ${path}`),
        onOpenInRightPane: (path: string) => acted.push(`right ${path}`),
        onLinkMenu: () => acted.push("menu"),
        onNotice: () => undefined,
        onZoomFigure: () => acted.push("zoom"),
        jumpToFragment: () => false,
      };
      for (const element of body.querySelectorAll("[class*='lumvar-'], [data-path], [data-src], svg *")) {
        if (element.closest("pre")) continue;
        for (const [type, handler, button] of [
          ["click", handleBodyClick, 0],
          ["auxclick", handleBodyAuxClick, 1],
          ["contextmenu", handleBodyContextMenu, 2],
        ] as const) {
          handler({ target: element, button, clientX: 1, clientY: 1, preventDefault: () => undefined }, ctx);
          expect(acted, `${type} on ${element.outerHTML.slice(0, 60)}`).toEqual([]);
        }
      }
    },
  );

  it("catches each kind of problem it looks for", () => {
    const body = document.createElement("div");
    body.innerHTML =
      '<iframe></iframe><p onclick="x"></p><a href=" JAVA\tSCRIPT:x"></a><svg><a xlink:href="javascript:x"></a></svg><img src="https://e/x.png"><img src="data:," srcset="https://e/y.png">';
    expect(problems(body)).toEqual([
      "element <iframe>",
      "handler onclick",
      "script URL in href",
      "script URL in xlink:href",
      "image source https://e/x.png",
      "image srcset",
    ]);
  });
});
