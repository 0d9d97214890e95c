import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { query, texts, typeInto } from "../testing/dom";
import { MarkdownView, type MarkdownViewProps } from "./MarkdownView";

const DOCUMENT = "# Alpha\n\nThe cat and the hat.\n\n## Beta\n\nTHE end.\n";

let container: HTMLDivElement;
let roots: Root[];

beforeEach(() => {
  container = document.createElement("div");
  document.body.replaceChildren(container);
  roots = [];
});
afterEach(() => {
  act(() => roots.forEach((root) => root.unmount()));
});

function props(overrides: Partial<MarkdownViewProps> = {}): MarkdownViewProps {
  return {
    filePath: "/w/doc.md",
    content: DOCUMENT,
    roots: ["/w"],
    onOpenMarkdown: vi.fn(),
    onPinMarkdown: vi.fn(),
    onOpenInRightPane: vi.fn(),
    onLinkMenu: vi.fn(),
    onNotice: vi.fn(),
    ...overrides,
  };
}

/** Mounts a view in its own pane element; gives the pane and a way to re-render it. */
function view(initial: MarkdownViewProps) {
  const pane = document.createElement("section");
  container.append(pane);
  const root = createRoot(pane);
  roots.push(root);
  const render = (next: MarkdownViewProps) => act(() => root.render(<MarkdownView {...next} />));
  render(initial);
  return { pane, render };
}

const press = (key: string, init: KeyboardEventInit = {}) => {
  const event = new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...init });
  act(() => void (document.activeElement ?? window).dispatchEvent(event));
  return event;
};
const count = (pane: HTMLElement) => pane.querySelector(".search-count")?.textContent ?? null;

describe("the find bar", () => {
  it("opens on Ctrl+F in the focused pane only and closes on Escape or its button", () => {
    const focused = view(props({ focused: true }));
    const other = view(props({ focused: false }));
    const event = press("F", { ctrlKey: true });
    expect(event.defaultPrevented).toBe(true);
    expect(focused.pane.querySelector(".search-bar")).not.toBeNull();
    expect(other.pane.querySelector(".search-bar")).toBeNull();
    const input = query<HTMLInputElement>(focused.pane, ".search-bar input");
    expect(document.activeElement).toBe(input);
    expect(input.placeholder).toBe("Find in file");
    expect(
      Array.from(focused.pane.querySelectorAll<HTMLButtonElement>(".search-bar button"), (b) => [
        b.textContent,
        b.title,
      ]),
    ).toEqual([
      ["↑", "Previous (Shift+Enter)"],
      ["↓", "Next (Enter)"],
      ["✕", "Close (Esc)"],
    ]);

    press("Escape");
    expect(focused.pane.querySelector(".search-bar")).toBeNull();
    press("f", { metaKey: true });
    act(() => query<HTMLButtonElement>(focused.pane, ".search-bar button:last-child").click());
    expect(focused.pane.querySelector(".search-bar")).toBeNull();
  });

  it("counts and steps through the hits, and keeps its query across closing and documents", async () => {
    const shown = view(props({ focused: true }));
    press("f", { ctrlKey: true });
    const input = () => query<HTMLInputElement>(shown.pane, ".search-bar input");
    await typeInto(input(), "the");
    expect(count(shown.pane)).toBe("1/3");
    expect(texts(shown.pane, "mark.lumvar-search-hit")).toEqual(["The", "the", "THE"]);
    const steps: [string, KeyboardEventInit, string][] = [
      ["Enter", {}, "2/3"],
      ["Enter", {}, "3/3"],
      ["Enter", {}, "1/3"],
      ["Enter", { shiftKey: true }, "3/3"],
    ];
    for (const [key, init, expected] of steps) {
      expect(press(key, init).defaultPrevented).toBe(true);
      expect(count(shown.pane)).toBe(expected);
    }
    expect(shown.pane.querySelector("mark.current")?.textContent).toBe("THE");

    await typeInto(input(), "zebra");
    expect(count(shown.pane)).toBe("0 hits");
    await typeInto(input(), "the");

    press("Escape");
    expect(shown.pane.querySelector("mark")).toBeNull();
    press("f", { ctrlKey: true });
    expect(input().value).toBe("the");
    expect(count(shown.pane)).toBe("1/3");

    shown.render(props({ focused: true, filePath: "/w/other.md", content: "the one\n\nthe two\n" }));
    expect(input().value).toBe("the");
    expect(count(shown.pane)).toBe("1/2");
  });
});

describe("the outline", () => {
  it("exists with two headings or more and tells the application", () => {
    const onOutlineAvailable = vi.fn();
    const shown = view(props({ onOutlineAvailable, content: "# Only one\n\ntext" }));
    expect(onOutlineAvailable).toHaveBeenLastCalledWith(false);
    expect(shown.pane.querySelector("aside.outline")).toBeNull();

    shown.render(props({ onOutlineAvailable }));
    expect(onOutlineAvailable).toHaveBeenLastCalledWith(true);
    const aside = query(shown.pane, "aside.outline");
    expect(aside.classList.contains("open")).toBe(false);
    expect(query(aside, ".outline-heading").textContent).toBe("Outline");
    const items = () => Array.from(aside.querySelectorAll<HTMLButtonElement>("button.outline-item"));
    expect(items().map((b) => [b.textContent, b.title, b.style.paddingLeft, b.tabIndex])).toEqual([
      ["Alpha", "Alpha", "8px", -1],
      ["Beta", "Beta", "20px", -1],
    ]);

    shown.render(props({ onOutlineAvailable, outlineOpen: true }));
    expect(aside.classList.contains("open")).toBe(true);
    expect(items().map((b) => b.tabIndex)).toEqual([0, 0]);
    // Without layout every heading sits at the top, above the reading line: the last is current.
    expect(items().map((b) => b.classList.contains("current"))).toEqual([false, true]);
  });

  it("closes on a click in the text but not on a click on an entry", () => {
    const onOutlineOpenChange = vi.fn();
    const shown = view(props({ outlineOpen: true, onOutlineOpenChange }));
    act(() => query<HTMLButtonElement>(shown.pane, ".outline-item").click());
    expect(onOutlineOpenChange).not.toHaveBeenCalled();
    act(() => query(shown.pane, ".markdown-body p").click());
    expect(onOutlineOpenChange).toHaveBeenCalledWith(false);
  });

  it("has no entries in plain-text mode", () => {
    const onOutlineAvailable = vi.fn();
    const content = `# One\n\n## Two\n\n${"x".repeat(1_500_001)}`;
    const shown = view(props({ onOutlineAvailable, content }));
    expect(onOutlineAvailable).toHaveBeenLastCalledWith(false);
    expect(shown.pane.querySelector("aside.outline")).toBeNull();
  });
});
