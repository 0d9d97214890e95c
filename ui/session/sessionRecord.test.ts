import { describe, expect, it } from "vitest";
import { defaultScrollPosition, type ScrollPosition } from "../document";
import {
  buildSessionSnapshot,
  parseSessionText,
  sessionLayout,
  sessionPaths,
  sessionScrollMaps,
  type SessionState,
} from "./sessionRecord";

const pos = (fields: Partial<ScrollPosition>): ScrollPosition => ({ ...defaultScrollPosition(), ...fields });
const anchor = pos({ ratio: 0.4, line: 12, endLine: 15, offset: 7.5, blockH: 40, atTop: false });

describe("parseSessionText", () => {
  it.each([
    ["no file", null],
    ["broken JSON", '{"version":1,'],
    ["version 2", JSON.stringify({ version: 2, roots: [] })],
    ["roots not a list", JSON.stringify({ version: 1, roots: "/w", locale: "ja" })],
    ["roots missing", JSON.stringify({ version: 1, locale: "ja" })],
  ])("%s counts as no session", (_, text) => {
    expect(parseSessionText(text)).toBeNull();
  });

  it("reads the paths, leaving out entries that are not paths", () => {
    const stored = parseSessionText(
      JSON.stringify({
        version: 1,
        roots: ["/w", 3, null, "/v"],
        openFiles: "nope",
        previewFile: 7,
        currentFile: "/w/a.md",
        rightFile: null,
      }),
    );
    expect(stored && sessionPaths(stored)).toEqual({
      roots: ["/w", "/v"],
      openFiles: [],
      previewFile: null,
      currentFile: "/w/a.md",
      rightFile: null,
    });
  });
});

describe("sessionScrollMaps", () => {
  const maps = (fields: Record<string, unknown>) => {
    const stored = parseSessionText(JSON.stringify({ version: 1, roots: [], ...fields }));
    if (!stored) throw new Error("session did not parse");
    return sessionScrollMaps(stored);
  };

  it("builds ratio-only positions and lets valid anchors replace them", () => {
    const { main } = maps({
      scrollRatios: { "/w/a.md": 0.5, "/w/b.md": 0.25, "/w/c.md": "half" },
      scrollAnchors: { "/w/b.md": anchor, "/w/d.md": "bad" },
    });
    expect([...main]).toEqual([
      ["/w/a.md", pos({ ratio: 0.5, atTop: false })],
      ["/w/b.md", anchor],
    ]);
  });

  it("starts the right pane at the main positions when the session has none of its own", () => {
    const { right } = maps({ scrollRatios: { "/w/a.md": 0.5 }, scrollAnchors: { "/w/b.md": anchor } });
    expect(right.get("/w/a.md")).toEqual(pos({ ratio: 0.5, atTop: false }));
    expect(right.get("/w/b.md")).toEqual(anchor);
  });

  it.each([
    ["empty right ratios", { rightScrollRatios: {} }],
    ["empty right anchors", { rightScrollAnchors: {} }],
  ])("%s keep the right pane's own (empty) map", (_, right) => {
    expect(maps({ scrollRatios: { "/w/a.md": 0.5 }, ...right }).right.size).toBe(0);
  });

  it("uses the right pane's own positions when present", () => {
    const { right } = maps({
      scrollRatios: { "/w/a.md": 0.5 },
      rightScrollRatios: { "/w/a.md": 0.9 },
      rightScrollAnchors: { "/w/b.md": anchor },
    });
    expect([...right]).toEqual([
      ["/w/a.md", pos({ ratio: 0.9, atTop: false })],
      ["/w/b.md", anchor],
    ]);
  });
});

describe("sessionLayout", () => {
  const layout = (fields: Record<string, unknown>, width = 1400) => {
    const stored = parseSessionText(JSON.stringify({ version: 1, roots: [], ...fields }));
    if (!stored) throw new Error("session did not parse");
    return sessionLayout(stored, width);
  };

  it.each([
    [1400, 480],
    [800, 320],
    [300, 120], // the upper limit wins over the 180 px floor
  ])("a sidebar width of 1000 restores as %s in a window %s wide", (width, expected) => {
    expect(layout({ sidebarWidth: 1000 }, width).sidebarWidth).toBe(expected);
  });

  it("takes only well-typed fields, clamping the pane ratio and reading section flags as truthy", () => {
    expect(
      layout({ sidebarVisible: false, paneRatio: 0.95, collapsedSections: { openFiles: 1, tree: "" } }),
    ).toEqual({
      sidebarVisible: false,
      paneRatio: 0.8,
      collapsedSections: { openFiles: true, tree: false },
    });
    expect(
      layout({ sidebarVisible: "no", paneRatio: "0.3", sidebarWidth: null, collapsedSections: "x" }),
    ).toEqual({});
  });
});

describe("buildSessionSnapshot", () => {
  const state: SessionState = {
    roots: [
      { path: "/w", name: "w" },
      { path: "/v", name: "v" },
    ],
    openFiles: [
      { path: "/w/a.md", missing: false, preview: false },
      { path: "/w/p.md", missing: false, preview: true },
      { path: "/v/b.md", missing: true, preview: false },
    ],
    mainPath: "/w/p.md",
    rightPath: "/w/a.md",
    scroll: {
      main: new Map([
        ["/w/a.md", anchor],
        ["/w/gone.md", pos({ ratio: 0.3 })],
      ]),
      right: new Map([
        ["/v/b.md", pos({ ratio: 0.7, atTop: false })],
        ["/w/gone.md", pos({ ratio: 0.3 })],
      ]),
    },
    sidebarVisible: false,
    collapsedSections: { openFiles: true, tree: false },
    paneRatio: 0.6,
    sidebarWidth: 250,
  };

  it("writes every field in order, leaving out positions of files no longer listed", () => {
    const expected =
      '{"version":1,"roots":["/w","/v"],"openFiles":["/w/a.md","/v/b.md"],"previewFile":"/w/p.md",' +
      '"currentFile":"/w/p.md","rightFile":"/w/a.md",' +
      '"scrollRatios":{"/w/a.md":0.4,"/w/p.md":0,"/v/b.md":0},' +
      '"rightScrollRatios":{"/v/b.md":0.7},' +
      '"scrollAnchors":{"/w/a.md":{"ratio":0.4,"line":12,"endLine":15,"offset":7.5,"blockH":40,"atTop":false,"atTail":false}},' +
      '"rightScrollAnchors":{"/v/b.md":{"ratio":0.7,"line":null,"endLine":null,"offset":0,"blockH":0,"atTop":false,"atTail":false}},' +
      '"rendererId":"gfm","sidebarVisible":false,"collapsedSections":{"openFiles":true,"tree":false},' +
      '"paneRatio":0.6,"sidebarWidth":250}';
    expect(JSON.stringify(buildSessionSnapshot(state))).toBe(expected);
  });

  it("writes an empty window as nulls and empty maps", () => {
    const empty = { ...state, roots: [], openFiles: [], mainPath: null, rightPath: null };
    expect(buildSessionSnapshot(empty)).toMatchObject({
      roots: [],
      openFiles: [],
      previewFile: null,
      currentFile: null,
      rightFile: null,
      scrollRatios: {},
      rightScrollRatios: {},
      scrollAnchors: {},
      rightScrollAnchors: {},
    });
  });

  it("round-trips: the written positions restore as they were", () => {
    const stored = parseSessionText(JSON.stringify(buildSessionSnapshot(state)));
    if (!stored) throw new Error("snapshot did not parse");
    const { main, right } = sessionScrollMaps(stored);
    expect(main.get("/w/a.md")).toEqual(anchor);
    expect(main.get("/w/p.md")).toEqual(pos({ ratio: 0 }));
    expect(right.get("/v/b.md")).toEqual(state.scroll.right.get("/v/b.md"));
    expect(main.has("/w/gone.md") || right.has("/w/gone.md")).toBe(false);
  });
});
