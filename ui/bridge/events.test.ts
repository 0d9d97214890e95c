import { describe, expect, it } from "vitest";
import { installFakeHost } from "../testing/fakeHost";
import { settle } from "../testing/settle";
import { decodeEvent, subscribeHostEvent } from "./events";
import type { HostEventName, HostEvents } from "./protocol";

describe("decodeEvent", () => {
  // Payloads the host sends decode to themselves; anything else is dropped,
  // except a watcher error, which is always worth showing.
  it.each<[HostEventName, unknown, unknown]>([
    ["lumvar://file-changed", "/w/a.md", "/w/a.md"],
    ["lumvar://file-changed", 42, null],
    ["lumvar://file-changed", null, null],
    ["lumvar://watch-error", "inotify watch limit reached", "inotify watch limit reached"],
    ["lumvar://watch-error", 42, "42"],
    ["lumvar://menu", "zoom-in", "zoom-in"],
    ["lumvar://menu", 42, null],
    ["lumvar://always-on-top", true, true],
    ["lumvar://always-on-top", false, false],
    ["lumvar://always-on-top", "yes", null],
    ["lumvar://always-on-top", null, null],
    ["lumvar://open-files", null, null],
    ["shell:window-changed", { anything: 1 }, null],
    ["shell:mouse-button", { button: 3 }, { button: 3 }],
    ["shell:mouse-button", { button: "3" }, null],
    ["shell:mouse-button", 3, null],
    ["shell:mouse-button", {}, null],
    ["shell:drag", { type: "leave" }, { type: "leave" }],
    ["shell:drag", { type: "enter", x: 1, y: 2 }, { type: "enter", x: 1, y: 2 }],
    ["shell:drag", { type: "over", x: "1", y: 2 }, null],
    ["shell:drag", { type: "drop", x: 1, y: 2 }, null],
    ["shell:drag", { type: "drop", x: 1, y: 2, paths: [] }, { type: "drop", x: 1, y: 2, paths: [] }],
    [
      "shell:drag",
      { type: "drop", x: 1, y: 2, paths: ["/a", 7] },
      { type: "drop", x: 1, y: 2, paths: ["/a"] },
    ],
    ["shell:drag", { type: "wobble", x: 1, y: 2 }, null],
    ["shell:drag", null, null],
    ["shell:drag", "leave", null],
  ])("%s with %j", (name, payload, expected) => {
    const event = decodeEvent(name, payload);
    const signal = name === "lumvar://open-files" || name === "shell:window-changed";
    if (expected === null && !signal) expect(event).toBeNull();
    else expect(event).toEqual({ name, payload: expected });
  });
});

describe("subscribeHostEvent", () => {
  it("hands over decoded payloads only, and nothing once disposed", async () => {
    const host = installFakeHost();
    const heard: HostEvents["shell:mouse-button"][] = [];
    const stop = subscribeHostEvent("shell:mouse-button", (payload) => heard.push(payload));
    await settle();
    host.emit("shell:mouse-button", { button: 4 });
    host.emit("shell:mouse-button", "4");
    stop();
    host.emit("shell:mouse-button", { button: 3 });
    expect(heard).toEqual([{ button: 4 }]);
  });

  it("a disposal before the subscription is in place still removes it", async () => {
    const host = installFakeHost();
    const heard: string[] = [];
    subscribeHostEvent("lumvar://menu", (id) => heard.push(id))();
    await settle();
    host.emit("lumvar://menu", "zoom-in");
    expect(heard).toEqual([]);
  });
});
