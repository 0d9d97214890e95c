import { afterEach, describe, expect, it } from "vitest";
import { invoke, listen, setBridge } from "./bridge";

describe("bridge", () => {
  afterEach(() => setBridge(null));

  it("passes rejections through unchanged, strings and objects alike", async () => {
    const info = { code: "notMarkdown", params: {}, message: "Only Markdown files can be displayed" };
    setBridge({
      invoke: (command) => Promise.reject(command === "a" ? "Command a not found" : info),
      listen: () => Promise.resolve(() => undefined),
    });
    await expect(invoke("a")).rejects.toBe("Command a not found");
    await expect(invoke("read_markdown_file", { path: "/x" })).rejects.toBe(info);
  });

  it("rejects instead of throwing when no host is present", async () => {
    await expect(invoke("anything")).rejects.toBe("The host bridge is not available");
    await expect(listen("lumvar://menu", () => undefined)).rejects.toBe("The host bridge is not available");
  });
});
