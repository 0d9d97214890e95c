import { describe, expect, it } from "vitest";
import { TextCache } from "./textCache";

describe("TextCache", () => {
  it("drops the least recently used entries to stay within its limit", () => {
    const cache = new TextCache(12);
    cache.set("a", "11111"); // 6 characters
    cache.set("b", "2222"); // 5
    expect(cache.get("a")).toBe("11111"); // a is now the most recent
    cache.set("c", "333"); // 4: 15 in all, so b goes
    expect([cache.get("a"), cache.get("b"), cache.get("c")]).toEqual(["11111", undefined, "333"]);
    expect(cache.size).toBe(10);
  });

  it("replaces a key's value without counting it twice", () => {
    const cache = new TextCache(10);
    cache.set("k", "1234");
    cache.set("k", "12345678");
    expect(cache.get("k")).toBe("12345678");
    expect(cache.size).toBe(9);
  });

  it("never keeps an entry larger than the whole limit, nor its older value", () => {
    const cache = new TextCache(9);
    cache.set("x", "12");
    cache.set("y", "small");
    cache.set("y", "far too large");
    expect([cache.get("x"), cache.get("y")]).toEqual(["12", undefined]);
    expect(cache.size).toBe(3);
    cache.clear();
    expect([cache.get("x"), cache.size]).toEqual([undefined, 0]);
  });
});
