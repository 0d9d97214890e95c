import { describe, expect, it } from "vitest";
import { initialAppState } from "../state/appState";
import { installFakeHost } from "../testing/fakeHost";
import { settle } from "../testing/settle";
import { closeWindow, listenCloseRequests, windowTitle, type CloseDeps } from "./windowClose";

const record = { version: 1 } as unknown as ReturnType<CloseDeps["snapshot"]>;

function deps(saveSession: boolean): CloseDeps {
  return {
    state: () => ({ startupDone: true, settings: { ...initialAppState().settings, saveSession } }),
    snapshot: () => record,
    geometry: { isStartupDone: () => true, save: () => Promise.resolve() },
  };
}

describe("closing the window", () => {
  // The host quits at the page's word: the word must come after the writes.
  it("saves the session, then asks the host to quit", async () => {
    const host = installFakeHost();
    const release = host.hold("save_session");
    const stop = listenCloseRequests(deps(true));
    host.emit("shell:close-requested", null);
    await settle();
    expect(host.callsOf("save_session")).toEqual([{ data: JSON.stringify(record) }]);
    expect(host.callsOf("shell:app.quit")).toEqual([]);
    release();
    await settle();
    expect(host.callsOf("shell:app.quit")).toEqual([{}]);
    stop();
  });

  it("quits without a session write when sessions are off, and after a failed write", async () => {
    const host = installFakeHost();
    await closeWindow(deps(false));
    expect(host.callsOf("save_session")).toEqual([]);
    expect(host.callsOf("shell:app.quit")).toEqual([{}]);
    host.fail.set("save_session", "disk full");
    await closeWindow(deps(true));
    expect(host.callsOf("shell:app.quit")).toHaveLength(2);
  });
});

describe("the window title", () => {
  it.each([
    [null, "Lumvar"],
    ["/w/docs/design-note.md", "design-note.md — Lumvar"],
    ["/w/ノート.md", "ノート.md — Lumvar"],
  ])("%j → %j", (path, title) => {
    expect(windowTitle(path)).toBe(title);
  });
});
