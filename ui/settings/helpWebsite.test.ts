import { describe, expect, it } from "vitest";
import { installFakeHost } from "../testing/fakeHost";
import { openWebsite } from "./helpWebsite";

describe("openWebsite", () => {
  it.each([
    ["en", "https://lumvar.dev/help"],
    ["ja", "https://lumvar.dev/help?lang=ja"],
  ] as const)("in %s opens %s through the shell's opener", async (locale, url) => {
    const host = installFakeHost();
    const notices: string[] = [];
    await openWebsite(locale, (_, text) => notices.push(text));
    expect(host.callsOf("shell:opener.open_url")).toEqual([{ url }]);
    expect(notices).toEqual([]);
  });

  it("a refused open shows openUrlFailed", async () => {
    const host = installFakeHost();
    host.fail.set("shell:opener.open_url", "No application handles https");
    const notices: string[] = [];
    await openWebsite("en", (kind, text) => notices.push(`${kind}: ${text}`));
    expect(notices).toEqual(["error: Could not open the URL"]);
  });
});
