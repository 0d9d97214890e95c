import { afterEach, describe, expect, it } from "vitest";
import { en, ja } from "./catalogue";
import {
  describeError,
  detectMacPlatform,
  fillPlaceholders,
  isValidLocale,
  setLocale,
  translate,
  translateIn,
  type TranslateContext,
} from "./i18n";

const linuxEn: TranslateContext = { locale: "en", mac: false };
const linuxJa: TranslateContext = { locale: "ja", mac: false };
const macEn: TranslateContext = { locale: "en", mac: true };

describe("catalogue", () => {
  it("holds the same keys, with the same placeholders, in both locales", () => {
    expect(Object.keys(ja).sort()).toEqual(Object.keys(en).sort());
    const names = (text: string) => [...text.matchAll(/\{[A-Za-z]+\}/g)].map((m) => m[0]).sort();
    for (const [key, text] of Object.entries(en)) {
      expect(names(ja[key as keyof typeof en]), key).toEqual(names(text));
    }
  });
});

describe("translateIn", () => {
  it.each([
    ["count 0 in English", linuxEn, "matchCount", { count: 0 }, "0 matches"],
    ["count 0 in Japanese", linuxJa, "matchCount", { count: 0 }, "0 件"],
    ["number in plain decimal", linuxEn, "matchCount", { count: 1e21 }, "1000000000000000000000 matches"],
    ["string values kept as written", linuxEn, "versionLabel", { version: "1.0.0" }, "v1.0.0"],
    ["missing parameter leaves the placeholder", linuxEn, "reloadedAt", {}, "↻ reloaded {time}"],
    ["unused parameter is ignored", linuxEn, "addFolder", { count: 3 }, "Add Folder…"],
    [
      "replacement patterns are not interpreted",
      linuxEn,
      "watchError",
      { error: "$& $1 $$" },
      "Watch error: $& $1 $$",
    ],
    [
      "a value holding another placeholder stays as written",
      linuxEn,
      "hostError.fileTooLarge",
      { sizeMb: "{maxMb}", maxMb: "8" },
      "The file is too large to display ({maxMb} MB, limit 8 MB). Open it in an external editor.",
    ],
    [
      "reveal opens the containing folder off a Mac",
      linuxEn,
      "showInFileManager",
      undefined,
      "Open Containing Folder",
    ],
    [
      "reveal opens the containing folder in Japanese",
      linuxJa,
      "showInFileManager",
      undefined,
      "含まれているフォルダーを開く",
    ],
    ["reveal names Finder on a Mac", macEn, "showInFileManager", undefined, "Reveal in Finder"],
    ["Cmd+ reads Ctrl+ off a Mac", linuxEn, "back", undefined, "Back (Ctrl+[)"],
    [
      "Cmd+ reads Ctrl+ in Japanese too",
      linuxJa,
      "toggleSidebar",
      undefined,
      "サイドバーを表示/非表示 (Ctrl+B)",
    ],
    ["Cmd+ stays on a Mac", macEn, "back", undefined, "Back (Cmd+[)"],
  ] as const)("%s", (_name, context, key, params, expected) => {
    expect(translateIn(context, key, params)).toBe(expected);
  });

  it("falls back to English for a key the locale lacks, and to the key itself", () => {
    const tables = { en: { addFolder: "Add" }, ja: {} };
    expect(translateIn({ locale: "ja", mac: true, tables }, "addFolder")).toBe("Add");
    expect(translateIn({ locale: "ja", mac: true, tables }, "copyPath")).toBe("copyPath");
  });

  it("fills only the first occurrence of a placeholder", () => {
    expect(fillPlaceholders("{a} and {a}, {b}", { a: "x", b: 2 })).toBe("x and {a}, 2");
    expect(fillPlaceholders("{b}{a}", { a: "1", b: "2" })).toBe("21");
  });
});

describe("locale and platform", () => {
  afterEach(() => setLocale("en"));

  it("translate follows setLocale at once", () => {
    expect(translate("treeHeading")).toBe("Tree");
    setLocale("ja");
    expect(translate("treeHeading")).toBe("ツリー");
  });

  it.each([
    ["en", true],
    ["ja", true],
    ["EN", false],
    ["fr", false],
    [null, false],
    [undefined, false],
    [1, false],
  ])("isValidLocale(%s) is %s", (value, valid) => {
    expect(isValidLocale(value)).toBe(valid);
  });

  it.each([
    ["Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15", true],
    ["Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X)", true],
    ["Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)", false],
    ["", false],
  ])("detectMacPlatform(%j) is %s", (ua, mac) => {
    expect(detectMacPlatform(ua)).toBe(mac);
  });
});

describe("describeError", () => {
  afterEach(() => setLocale("en"));

  it.each([
    [
      "a known code with its params",
      { code: "fileTooLarge", params: { sizeMb: "9.0", maxMb: "8" }, message: "File is too large" },
      "The file is too large to display (9.0 MB, limit 8 MB). Open it in an external editor.",
    ],
    [
      "a known code without params",
      { code: "notMarkdown", params: {}, message: "x" },
      "Only Markdown files can be displayed",
    ],
    [
      "params that are not an object",
      { code: "readFailed", params: "nope", message: "x" },
      "Failed to read the file: {detail}",
    ],
    [
      "an unknown code shows the host's message",
      { code: "unknown", params: {}, message: "Path is outside the added folders" },
      "Path is outside the added folders",
    ],
    ["an unknown code without a message shows the code", { code: "weird" }, "weird"],
    ["a prototype name is not a catalogue key", { code: "constructor" }, "constructor"],
    [
      "a plain string is unchanged",
      "Failed to copy: Broken pipe (os error 32)",
      "Failed to copy: Broken pipe (os error 32)",
    ],
    ["an object without a code is text", { message: "m" }, "[object Object]"],
    ["a code that is not a string is text", { code: 5 }, "[object Object]"],
    ["an Error gives its message", new Error("boom"), "boom"],
    ["null", null, "null"],
    ["undefined", undefined, "undefined"],
    ["a number", 42, "42"],
    ["an object that cannot be converted", Object.create(null) as unknown, "[object Object]"],
  ])("%s", (_name, error, expected) => {
    expect(describeError(error)).toBe(expected);
  });

  it("uses the current locale", () => {
    setLocale("ja");
    expect(describeError({ code: "readFailed", params: { detail: "EIO" }, message: "" })).toBe(
      "ファイルを読み込めませんでした: EIO",
    );
  });
});
