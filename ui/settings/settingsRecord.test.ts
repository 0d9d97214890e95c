import { describe, expect, it } from "vitest";
import { defaultSettings } from "../state/appState";
import { buildSettingsRecord, chooseLocale, parseSettingsText, readSettings } from "./settingsRecord";

const read = (text: unknown) => readSettings(parseSettingsText(text));
const stored = (fields: Record<string, unknown>) => JSON.stringify({ version: 1, ...fields });

describe("reading the settings", () => {
  it.each([
    ["no file", null],
    ["broken JSON", "{version: 1"],
    ["version 2", JSON.stringify({ version: 2, theme: "dark", fontScale: 2 })],
    ["version as text", JSON.stringify({ version: "1", theme: "dark" })],
    ["no version", JSON.stringify({ theme: "dark" })],
    ["a list", "[1]"],
    ["a bare number", "1"],
  ])("%s counts as no settings", (_, text) => {
    expect(parseSettingsText(text)).toBeNull();
    expect(read(text)).toEqual(defaultSettings());
  });

  it("takes every valid stored field", () => {
    const settings = {
      theme: "dark",
      hideEmptyDirs: false,
      saveSession: false,
      alwaysOnTop: true,
      window: { x: -5, y: 40, width: 1200, height: 800 },
      fontScale: 1.5,
      fullWidthBody: true,
      markChanges: false,
    };
    expect(read(stored({ locale: "ja", ...settings }))).toEqual(settings);
  });

  it.each([
    ["missing fields", {}],
    [
      "null fields",
      {
        theme: null,
        hideEmptyDirs: null,
        saveSession: null,
        alwaysOnTop: null,
        window: null,
        fullWidthBody: null,
        markChanges: null,
      },
    ],
    [
      "mistyped fields",
      {
        theme: "sepia",
        hideEmptyDirs: "no",
        saveSession: 0,
        alwaysOnTop: "true",
        window: [1, 2],
        fullWidthBody: 1,
        markChanges: "off",
      },
    ],
    ["a window without its height", { window: { x: 1, y: 2, width: 3 } }],
  ])("%s take their defaults", (_, fields) => {
    expect(read(stored(fields))).toEqual(defaultSettings());
  });

  it("keeps the good fields beside a bad one", () => {
    expect(read(stored({ theme: 42, hideEmptyDirs: false, fontScale: 1.3 }))).toEqual({
      ...defaultSettings(),
      hideEmptyDirs: false,
      fontScale: 1.25,
    });
  });

  it.each([
    [1.3, 1.25],
    [null, 1],
    ["2", 1],
    [7, 2],
  ])("a stored fontScale of %s loads as %s", (fontScale, expected) => {
    expect(read(stored({ fontScale })).fontScale).toBe(expected);
  });
});

describe("writing the settings", () => {
  it("writes compact JSON in the fixed field order, the window only once captured", () => {
    const settings = { ...defaultSettings(), fontScale: 1.1 };
    expect(JSON.stringify(buildSettingsRecord(settings, "en"))).toBe(
      '{"version":1,"locale":"en","theme":"auto","hideEmptyDirs":true,"saveSession":true,' +
        '"alwaysOnTop":false,"fontScale":1.1,"fullWidthBody":false,"markChanges":true}',
    );
    const placed = { ...settings, window: { height: 700, width: 900, y: 2, x: 1 } };
    expect(Object.keys(buildSettingsRecord(placed, "ja"))).toEqual([
      "version",
      "locale",
      "theme",
      "hideEmptyDirs",
      "saveSession",
      "alwaysOnTop",
      "window",
      "fontScale",
      "fullWidthBody",
      "markChanges",
    ]);
    expect(JSON.stringify(buildSettingsRecord(placed, "ja").window)).toBe(
      '{"x":1,"y":2,"width":900,"height":700}',
    );
  });

  it("reads back what it wrote", () => {
    const settings = {
      ...defaultSettings(),
      theme: "light" as const,
      window: { x: 0, y: 0, width: 640, height: 480 },
    };
    expect(read(JSON.stringify(buildSettingsRecord(settings, "ja")))).toEqual(settings);
  });
});

describe("chooseLocale", () => {
  const rec = (locale: unknown) => ({ version: 1, locale });
  it.each([
    ["settings win", rec("ja"), rec("en"), "ja"],
    ["the session serves when the settings have none", { version: 1 }, rec("ja"), "ja"],
    ["the session serves when there are no settings", null, rec("ja"), "ja"],
    ["a null field counts as none", rec(null), rec("ja"), "ja"],
    ["an unknown stored value leaves English", rec("fr"), rec("ja"), "en"],
    ["nothing anywhere", null, null, "en"],
    ["an unknown session value", null, rec("JA"), "en"],
  ])("%s", (_, settings, session, expected) => {
    expect(chooseLocale(settings, session)).toBe(expected);
  });
});
