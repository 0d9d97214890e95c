import { beforeEach, describe, expect, it } from "vitest";
import { initialAppState, type AppState } from "../state/appState";
import { createStore, type Store } from "../common/store";
import { installFakeHost, type FakeHost } from "../testing/fakeHost";
import { settle } from "../testing/settle";
import { zoom, type LightboxZoom, type ZoomKind } from "./zoom";
import type { SettingsRecord } from "../settings/settingsRecord";

let host: FakeHost;
let store: Store<AppState>;

const scaleVariable = () => document.documentElement.style.getPropertyValue("--lumvar-body-font-scale");
const withScale = (fontScale: number) =>
  createStore<AppState>({ ...initialAppState(), settings: { ...initialAppState().settings, fontScale } });

beforeEach(() => {
  host = installFakeHost();
  document.documentElement.style.removeProperty("--lumvar-body-font-scale");
});

describe("zoom commands", () => {
  it.each<[ZoomKind, number, number]>([
    ["in", 1, 1.1],
    ["in", 1.75, 2],
    ["out", 1, 0.9],
    ["out", 1.1, 1],
    ["actual", 1.5, 1],
  ])("%s from %s stores, writes and applies %s", async (kind, from, to) => {
    store = withScale(from);
    zoom(kind, { store, lightbox: () => null });
    await settle();
    expect(store.state.settings.fontScale).toBe(to);
    const written = JSON.parse(String(host.callsOf("save_settings")[0]?.data)) as SettingsRecord;
    expect(written.fontScale).toBe(to);
    expect(scaleVariable()).toBe(String(to));
  });

  it.each<[ZoomKind, number]>([
    ["in", 2],
    ["out", 0.8],
    ["actual", 1],
  ])("%s at %s changes nothing and writes nothing", async (kind, at) => {
    store = withScale(at);
    zoom(kind, { store, lightbox: () => null });
    await settle();
    expect(store.state.settings.fontScale).toBe(at);
    expect(host.calls).toEqual([]);
    expect(scaleVariable()).toBe("");
  });

  it("while a diagram is enlarged, zooms the diagram and leaves the font scale", async () => {
    const log: string[] = [];
    const lightbox: LightboxZoom = {
      zoomIn: () => log.push("in"),
      zoomOut: () => log.push("out"),
      actualSize: () => log.push("actual"),
    };
    store = withScale(1);
    for (const kind of ["in", "out", "actual"] as const) zoom(kind, { store, lightbox: () => lightbox });
    await settle();
    expect(log).toEqual(["in", "out", "actual"]);
    expect(store.state.settings.fontScale).toBe(1);
    expect(host.calls).toEqual([]);
  });
});
