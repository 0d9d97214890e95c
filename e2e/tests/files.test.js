import assert from "node:assert/strict";
import { symlinkSync } from "node:fs";
import { join } from "node:path";
import { describe, it } from "node:test";
import { withApp } from "../lib/fixture.js";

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
  let inside;
  let outside;
  withApp({
    name: "files",
    files: {
      "docs/README.md": "# Hello\n",
      "docs/notes.txt": "not markdown\n",
      "docs/sub/pixel.png": PNG,
      "private/secret.png": PNG,
      "private/secret.md": "# Secret\n",
    },
    prepare: (base) => {
      inside = join(base, "docs");
      outside = join(base, "private");
      symlinkSync(join(outside, "secret.png"), join(inside, "escape.png"));
    },
    paths: [],
    ready: "return !!window.lumvar",
    started: (run) => ({ app } = run),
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
