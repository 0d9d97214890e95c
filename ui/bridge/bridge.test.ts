import { describe, expect, it } from "vitest";
import { invoke, listen, setBridge } from "./bridge";

describe("bridge", () => {
  it("passes rejections through unchanged, strings and objects alike", async () => {
    const info = { code: "notMarkdown", params: {}, message: "Only Markdown files can be displayed" };
    setBridge({
      invoke: (command) =>
        Promise.reject(command === "stat_file" ? "Path is outside the added folders" : info),
      listen: () => Promise.resolve(() => undefined),
    });
    await expect(invoke("stat_file", { path: "/x" })).rejects.toBe("Path is outside the added folders");
    await expect(invoke("read_markdown_file", { path: "/x" })).rejects.toBe(info);
  });

  it("sends a command without arguments with an empty object", async () => {
    const sent: unknown[] = [];
    setBridge({
      invoke: (command, args) => Promise.resolve(sent.push([command, args])),
      listen: () => Promise.resolve(() => undefined),
    });
    await invoke("take_pending_open_paths");
    expect(sent).toEqual([["take_pending_open_paths", {}]]);
  });

  it("rejects instead of throwing when no host is present", async () => {
    await expect(invoke("load_session")).rejects.toBe("The host bridge is not available");
    await expect(listen("lumvar://menu", () => undefined)).rejects.toBe("The host bridge is not available");
  });
});
