import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ChangeTracker } from "./changeTracker";
import { CURRENT_CLASS } from "./changeMarks";
import { BodyRenderer } from "../body/bodyRenderer";
import { testTarget } from "../../testing/renderTarget";
import { FindSession } from "../find/findSession";
import { MarkdownView, type MarkdownViewProps } from "../MarkdownView";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const BEFORE =
  '# Notes\n\nThe quick brown fox.\n\nA paragraph that goes.\n\n<div data-change="added">forged</div>\n';
const AFTER =
  '# Notes\n\nThe quick red fox.\n\n<div data-change="added">forged</div>\n\nA new closing line.\n';

let container: HTMLDivElement;
let root: Root;

beforeEach(() => {
  container = document.createElement("div");
  document.body.replaceChildren(container);
  root = createRoot(container);
});
afterEach(() => act(() => root.unmount()));

function show(props: Partial<MarkdownViewProps>): HTMLElement {
  const full: MarkdownViewProps = {
    filePath: "/w/notes.md",
    content: AFTER,
    roots: ["/w"],
    onOpenMarkdown: vi.fn(),
    onPinMarkdown: vi.fn(),
    onOpenInRightPane: vi.fn(),
    onLinkMenu: vi.fn(),
    onNotice: vi.fn(),
    ...props,
  };
  act(() => root.render(<MarkdownView {...full} />));
  return container.querySelector(".markdown-body") as HTMLElement;
}

describe("change marks in the view", () => {
  it("marks against the base, counts only its own marks, and clears without a re-render", () => {
    const changes = new ChangeTracker();
    const plain = show({ changes }).innerHTML;
    const body = show({ changes, changeBase: BEFORE });
    expect(changes.getSnapshot().count).toBe(3);
    expect([...body.querySelectorAll("[data-change]")].map((e) => e.getAttribute("data-change"))).toEqual([
      "changed",
      "added", // the document's own markup: styled like a mark, but not one
      "removed",
      "added",
    ]);
    const paragraph = body.querySelector("p");
    show({ changes, changeBase: null });
    expect(changes.getSnapshot().count).toBe(0);
    expect(body.innerHTML).toBe(plain);
    // The same nodes: the body was not rendered again.
    expect(body.querySelector("p")).toBe(paragraph);
  });

  it("lets a search run across a changed word, and puts the word marks back after it", () => {
    const changes = new ChangeTracker();
    const body = show({ changes, changeBase: BEFORE });
    expect(body.querySelector("ins.lumvar-word-change")?.textContent).toBe("red");
    const find = new FindSession();
    find.run(body, "quick red fox", true, null, changes);
    expect(find.getSnapshot().count).toBe(1);
    expect(body.querySelector("ins.lumvar-word-change")).toBeNull();
    find.run(body, "", false, null, changes);
    expect(body.querySelector("ins.lumvar-word-change")?.textContent).toBe("red");
    expect(body.querySelector("p")?.textContent).toBe("The quick red fox.");
  });

  it("keeps each pane's marks to itself: one pane marking again leaves the other's, even off the page", () => {
    const labels = { added: "Added", changed: "Changed", removed: "Removed" };
    const left = document.createElement("div");
    const right = document.createElement("div");
    document.body.append(left);
    BodyRenderer.of(left).render(testTarget(AFTER));
    BodyRenderer.of(right).render(testTarget(AFTER));
    const leftChanges = new ChangeTracker();
    const rightChanges = new ChangeTracker();
    rightChanges.attach(document.createElement("div"));
    rightChanges.sync(right, BEFORE, AFTER, labels);
    // The left pane marks, clears and marks again while the right pane's body is off the page.
    leftChanges.sync(left, BEFORE, AFTER, labels);
    leftChanges.rendered();
    leftChanges.sync(left, BEFORE, AFTER, labels);
    document.body.append(right);
    rightChanges.step(1);
    expect(right.querySelector(`.${CURRENT_CLASS}`)?.getAttribute("data-change")).toBe("changed");
    expect(right.querySelectorAll("[data-change]")).toHaveLength(4);
    expect(left.querySelectorAll("[data-change]")).toHaveLength(4);
  });
});
