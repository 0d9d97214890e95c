import { describe, expect, it, vi } from "vitest";
import { linkMenuItems } from "./linkMenu";
import { installFakeHost } from "../../testing/fakeHost";

function actions() {
  return { openInRightPane: vi.fn(), showInfo: vi.fn(), showError: vi.fn() };
}

describe("linkMenuItems", () => {
  it("offers a Markdown target in the right pane and its path", async () => {
    const host = installFakeHost();
    const act = actions();
    const items = linkMenuItems({ kind: "md", path: "/w/a.md" }, act);
    expect(items.map((item) => item.label)).toEqual(["Open in Right Pane", "Copy Path"]);
    items[0]?.action();
    items[1]?.action();
    expect(act.openInRightPane).toHaveBeenCalledWith("/w/a.md");
    await vi.waitFor(() => expect(act.showInfo).toHaveBeenCalledWith("Path copied"));
    expect(host.calls).toEqual([{ command: "copy_path", args: { path: "/w/a.md" } }]);
  });

  it("offers a web address in the browser and its text", async () => {
    const host = installFakeHost();
    const act = actions();
    const items = linkMenuItems({ kind: "url", url: "https://example.com/x" }, act);
    expect(items.map((item) => item.label)).toEqual(["Open in Browser", "Copy URL"]);
    items[0]?.action();
    items[1]?.action();
    await vi.waitFor(() => expect(act.showInfo).toHaveBeenCalledWith("URL copied"));
    expect(host.calls).toEqual([
      { command: "shell:opener.open_url", args: { url: "https://example.com/x" } },
      { command: "copy_text", args: { text: "https://example.com/x" } },
    ]);
  });

  it.each([
    [{ kind: "md", path: "/w/a.md" } as const, 1, "Path is outside the added folders"],
    [{ kind: "url", url: "https://x.y" } as const, 1, "Failed to copy"],
    [{ kind: "url", url: "https://x.y" } as const, 0, "Could not open the URL"],
  ])("reports a failure of %j item %i as an error", async (target, index, text) => {
    const host = installFakeHost();
    host.fail.set("copy_path", "Path is outside the added folders");
    host.fail.set("copy_text", "Failed to copy");
    host.fail.set("shell:opener.open_url", "no");
    const act = actions();
    linkMenuItems(target, act)[index]?.action();
    await vi.waitFor(() => expect(act.showError).toHaveBeenCalledWith(text));
    expect(act.showInfo).not.toHaveBeenCalled();
  });
});
