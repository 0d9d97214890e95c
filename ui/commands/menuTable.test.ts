import { describe, expect, it } from "vitest";
import { commandById, COMMANDS } from "./commandTable";
import { commandForKey, type KeyPress } from "./shortcuts";

/** One menu bar item as the host's build writes it (lumvar_menu_export). */
interface MenuItem {
  /** Empty for an item the window handles itself. */
  readonly id: string;
  /** The page acts on it when the host sends its identifier. */
  readonly forwarded: boolean;
  /** "Shift+Ctrl+C" form; empty for none. */
  readonly accelerator: string;
}

// Written by the host's build (cmake --build build) from the menu table the
// host builds its menu bar from.
const exported = import.meta.glob<readonly MenuItem[]>("../../build/menu-table.json", {
  eager: true,
  import: "default",
});
const menu = Object.values(exported)[0];

// GTK's key names where the page's key events name the key otherwise.
const PAGE_KEYS: Readonly<Record<string, string>> = { Up: "ArrowUp", Down: "ArrowDown" };

/** The key press an accelerator stands for, as the page would see it. */
function pressOf(accelerator: string): KeyPress {
  const parts = accelerator.split("+");
  // "Ctrl++" would end in an empty part and the key "+".
  const key = accelerator.endsWith("++") ? "+" : (parts.pop() ?? "");
  const held = new Set(parts.filter((part) => part !== ""));
  return {
    key: PAGE_KEYS[key] ?? key,
    ctrlKey: held.has("Ctrl"),
    metaKey: false,
    shiftKey: held.has("Shift"),
    altKey: held.has("Alt"),
    target: null,
  };
}

describe("the menu bar and the page's command table", () => {
  it("reads the menu the host's build wrote", () => {
    expect(menu, "build the host first: cmake --build build").toBeDefined();
    expect(menu?.some((item) => item.forwarded)).toBe(true);
  });

  const items = menu ?? [];

  it("has a page command for every item the host sends to the page", () => {
    const missing = items.filter((item) => item.forwarded && commandById(item.id) === null);
    expect(missing.map((item) => item.id)).toEqual([]);
  });

  it("gives a menu accelerator to no other page command than the item's own", () => {
    for (const item of items.filter((one) => one.accelerator !== "")) {
      const command = commandForKey(pressOf(item.accelerator), false);
      if (command) expect(command.id, item.accelerator).toBe(item.id);
    }
  });

  it("binds a forwarded item's accelerator on the page to the same command, when the page binds keys for it", () => {
    for (const item of items.filter((one) => one.forwarded && one.accelerator !== "")) {
      const command = COMMANDS.find((one) => one.id === item.id);
      if (!command || command.keys.length === 0) continue;
      expect(commandForKey(pressOf(item.accelerator), false)?.id, item.accelerator).toBe(item.id);
    }
  });
});
