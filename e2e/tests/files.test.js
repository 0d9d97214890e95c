import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { launch } from "../lib/harness.js";

// A 1x1 PNG, so the page can tell a loaded image from a refused one.
const PNG = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==",
  "base64",
);

function assetUrl(path) {
  return "lumvar-asset://localhost" + path.split("/").map(encodeURIComponent).join("/");
}

describe("folder scope and local images through the real window", () => {
  let app;
  let base;
  let inside;
  let outside;
  before(async () => {
    base = mkdtempSync(join(tmpdir(), "lumvar-e2e-files-"));
    inside = join(base, "docs");
    outside = join(base, "private");
    mkdirSync(join(inside, "sub"), { recursive: true });
    mkdirSync(outside);
    writeFileSync(join(inside, "README.md"), "# Hello\n");
    writeFileSync(join(inside, "notes.txt"), "not markdown\n");
    writeFileSync(join(inside, "sub", "pixel.png"), PNG);
    writeFileSync(join(outside, "secret.png"), PNG);
    writeFileSync(join(outside, "secret.md"), "# Secret\n");
    symlinkSync(join(outside, "secret.png"), join(inside, "escape.png"));
    app = await launch();
    await app.waitFor("return !!window.lumvar");
  });
  after(async () => {
    await app?.quit();
    rmSync(base, { recursive: true, force: true });
  });

  it("adds a folder and reads only inside it", async () => {
    const added = await app.invoke("add_root", { path: inside + "/" });
    assert.equal(added.ok, true, JSON.stringify(added));
    assert.equal(added.value.path, inside);

    const read = await app.invoke("read_markdown_file", { path: join(inside, "README.md") });
    assert.equal(read.ok, true);
    assert.equal(read.value.content, "# Hello\n");

    const refused = await app.invoke("read_markdown_file", { path: join(outside, "secret.md") });
    assert.equal(refused.ok, false);
    assert.equal(refused.error.code, "unknown");
    assert.deepEqual(Object.keys(refused.error), ["code", "params", "message"]);

    const notMarkdown = await app.invoke("read_markdown_file", { path: join(inside, "notes.txt") });
    assert.equal(notMarkdown.error.code, "notMarkdown");

    const listed = await app.invoke("list_dir", { path: outside, hideEmpty: false });
    assert.equal(listed.ok, false);
    assert.equal(typeof listed.error, "string");

    const noFlag = await app.invoke("list_dir", { path: inside });
    assert.deepEqual(noFlag, {
      ok: false,
      error: "invalid args `hideEmpty` for command `list_dir`: missing field `hideEmpty`",
    });
  });

  it("loads an image from an added folder and refuses everything else", async () => {
    const load = (url) =>
      app.driver.executeAsyncScript(
        `const done = arguments[arguments.length - 1];
         const img = new Image();
         img.onload = () => done("loaded " + img.naturalWidth);
         img.onerror = () => done("refused");
         img.src = arguments[0];`,
        url,
      );
    assert.equal(await load(assetUrl(join(inside, "sub", "pixel.png"))), "loaded 1");
    const refusedUrls = [
      assetUrl(join(outside, "secret.png")),
      assetUrl(join(inside, "escape.png")),
      assetUrl(join(inside, "missing.png")),
      "lumvar-asset://localhost" + inside + "/%2E%2E/private/secret.png",
      "lumvar-asset://localhost" + inside + "/sub/..%2F..%2Fprivate%2Fsecret.png",
      "lumvar-asset://elsewhere" + join(inside, "sub", "pixel.png"),
    ];
    for (const url of refusedUrls) assert.equal(await load(url), "refused", url);
  });
});
