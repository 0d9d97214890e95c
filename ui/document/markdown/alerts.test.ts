import { afterEach, describe, expect, it } from "vitest";
import { setLocale } from "../../i18n/i18n";
import { renderMarkdown } from "./pipeline";

function render(text: string): HTMLDivElement {
  const host = document.createElement("div");
  host.innerHTML = renderMarkdown(text);
  return host;
}

afterEach(() => setLocale("en"));

describe("alerts", () => {
  it.each([
    ["note", "> [!NOTE]\n> Read this.", "Note", "Read this."],
    ["tip in lower case", "> [!tip]\n> Try this.", "Tip", "Try this."],
    ["important with spaces after the marker", "> [!IMPORTANT]  \n> Know this.", "Important", "Know this."],
    ["warning written lazily", "> [!WARNING]\nMind this.", "Warning", "Mind this."],
    ["caution alone", "> [!CAUTION]", "Caution", ""],
  ])("%s", (_name, text, title, body) => {
    const alert = render(text).querySelector(":scope > div.markdown-alert");
    const kind = title.toLowerCase();
    expect(alert?.className).toBe(`markdown-alert markdown-alert-${kind}`);
    const heading = alert?.querySelector(":scope > p.markdown-alert-title");
    expect(heading?.textContent).toBe(title);
    expect(heading?.querySelector("svg.lumvar-alert-icon path, svg.lumvar-alert-icon circle")).not.toBeNull();
    expect(
      Array.from(
        alert?.querySelectorAll(":scope > p:not(.markdown-alert-title)") ?? [],
        (p) => p.textContent,
      ),
    ).toEqual(body ? [body] : []);
    expect(alert?.textContent).not.toContain("[!");
  });

  it.each([
    ["another word", "> [!DANGER]\n> text"],
    ["text after the marker on its line", "> [!NOTE] Heads up\n> text"],
    ["marker not at the start", "> Heads up [!NOTE]\n> text"],
    ["marker in a nested quote", "> outer\n>\n> > [!NOTE]\n> > inner"],
    ["marker in a list", "- > [!NOTE]\n  > text"],
    ["a space inside the brackets", "> [! NOTE]\n> text"],
  ])("stays a block quote: %s", (_name, text) => {
    const host = render(text);
    expect(host.querySelector(".markdown-alert")).toBeNull();
    expect(host.querySelector("blockquote")?.textContent).toContain("[!");
  });

  it("keeps the quote's lines on the alert and the lines after the marker on its text", () => {
    const host = render("Intro\n\n> [!NOTE]\n> one\n> two\n\nAfter");
    const alert = host.querySelector(".markdown-alert");
    expect([alert?.getAttribute("data-source-line"), alert?.getAttribute("data-source-line-end")]).toEqual([
      "2",
      "5",
    ]);
    const text = alert?.querySelector("p:not(.markdown-alert-title)");
    expect([text?.getAttribute("data-source-line"), text?.getAttribute("data-source-line-end")]).toEqual([
      "3",
      "5",
    ]);
  });

  it("titles the alert in the reader's language at each render", () => {
    setLocale("ja");
    expect(render("> [!WARNING]\n> x").querySelector(".markdown-alert-title")?.textContent).toBe("警告");
    setLocale("en");
    expect(render("> [!WARNING]\n> x").querySelector(".markdown-alert-title")?.textContent).toBe("Warning");
  });
});
