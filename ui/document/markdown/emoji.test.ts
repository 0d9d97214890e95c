import { describe, expect, it } from "vitest";
import { renderMarkdown } from "./pipeline";

function render(text: string): HTMLDivElement {
  const host = document.createElement("div");
  host.innerHTML = renderMarkdown(text);
  return host;
}

describe("emoji shortcodes", () => {
  it.each([
    ["one shortcode", "Done :tada:", "Done 🎉"],
    ["several, side by side", ":+1::rocket: :white_check_mark:", "👍🚀 ✅"],
    ["in emphasis and links", "*:warning:* [:bug:](x.md)", "⚠️ 🐛"],
    ["an unknown shortcode", "Keep :not_an_emoji: as is", "Keep :not_an_emoji: as is"],
    ["emoticons", "Smile :) or :D ;)", "Smile :) or :D ;)"],
    ["a time and a ratio", "At 10:30:00, 1:2:3", "At 10:30:00, 1:2:3"],
    ["a colon without a name", ":: and : tada :", ":: and : tada :"],
  ])("%s", (_name, text, shown) => {
    expect(render(text).querySelector("p")?.textContent).toBe(shown);
  });

  it.each([
    ["a code span", "`:tada:`", "code"],
    ["a fenced block", "```\n:tada:\n```", "pre"],
    ["an indented block", "    :tada:", "pre"],
    ["a formula", "$:tada:$", ".lumvar-math"],
  ])("never inside %s", (_name, text, selector) => {
    expect(render(text).querySelector(selector)?.textContent?.trim()).toBe(":tada:");
  });
});
