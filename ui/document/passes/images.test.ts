import { describe, expect, it } from "vitest";
import { applyImagePolicy } from "./images";

const ROOTS = ["/w/docs"];
const DOC = "/w/docs/sub/readme.md";

function withImages(html: string): HTMLElement {
  const body = document.createElement("div");
  body.innerHTML = html;
  applyImagePolicy(body, DOC, ROOTS);
  return body;
}

describe("applyImagePolicy", () => {
  it.each([
    ["pic.png", "lumvar-asset://localhost/w/docs/sub/pic.png"],
    ["../img/a%20b.png", "lumvar-asset://localhost/w/docs/img/a%20b.png"],
    ["", "lumvar-asset://localhost/w/docs/sub"],
  ])("loads %j through the asset scheme", (src, url) => {
    expect(withImages(`<img src="${src}" alt="x">`).querySelector("img")?.getAttribute("src")).toBe(url);
  });

  it("leaves inline data images alone", () => {
    const src = "data:image/png;base64,iVBORw0KGgo=";
    expect(withImages(`<img src="${src}">`).querySelector("img")?.getAttribute("src")).toBe(src);
  });

  it.each([
    ["https://example.com/a.png", "🚫 Image blocked: https://example.com/a.png"],
    ["//example.com/a.png", "🚫 Image blocked: //example.com/a.png"],
    ["/w/docs/sub/pic.png", "🚫 Image blocked: /w/docs/sub/pic.png"],
    ["file:///etc/x.png", "🚫 Image blocked: file:///etc/x.png"],
    ["../../../etc/x.png", "🚫 Image blocked: ../../../etc/x.png"],
    ["bad%zz.png", "🚫 Image blocked: bad%zz.png"],
  ])("blocks %j", (src, text) => {
    const body = withImages(`<p>a <img src="${src}"> b</p>`);
    expect(body.querySelector("img")).toBeNull();
    const placeholder = body.querySelector("span.lumvar-blocked-img");
    expect(placeholder?.textContent).toBe(text);
    expect(placeholder?.getAttribute("title")).toBe(
      "External or out-of-scope images are not loaded (read-only scope)",
    );
  });

  it("names an empty source when a document outside the folders has one", () => {
    const body = document.createElement("div");
    body.innerHTML = "<img>";
    applyImagePolicy(body, "/elsewhere/doc.md", ROOTS);
    expect(body.querySelector(".lumvar-blocked-img")?.textContent).toBe("🚫 Image blocked: (empty src)");
  });

  it("never lets a srcset or picture source fetch behind the policy", () => {
    const body = withImages(
      '<picture><source srcset="https://example.com/b.png"><img src="ok.png" srcset="https://example.com/c.png 2x"></picture>' +
        '<img src="data:image/png;base64,iVBORw0KGgo=" srcset="https://example.com/d.png 1x">',
    );
    expect(body.querySelector("source")).toBeNull();
    expect(Array.from(body.querySelectorAll("img"), (img) => img.hasAttribute("srcset"))).toEqual([
      false,
      false,
    ]);
  });

  it("marks an image that fails to load, keeping the source as written", () => {
    const body = withImages('<img src="missing.png" alt="orig">');
    const img = body.querySelector("img");
    img?.dispatchEvent(new Event("error"));
    expect(img?.classList.contains("lumvar-broken-img")).toBe(true);
    expect(img?.alt).toBe("⚠️ Cannot load image: missing.png");
  });
});
