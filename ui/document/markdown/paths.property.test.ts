import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { findRootOf, isUnder, normalizePath } from "../../common/paths";
import { assetUrl, resolveDocumentRef } from "./paths";

// Path pieces that steer resolution: climbing, staying, encoded dots and
// slashes, doubled separators, spaces, names that look like their parents.
const piece = fc.constantFrom(
  "..",
  ".",
  "",
  "a",
  "b",
  "docs",
  "docs2",
  "%2e%2e",
  "%2E.",
  "%2F",
  "a%20b",
  "..a",
  "x.md",
);
const absolute = fc.array(piece, { maxLength: 6 }).map((parts) => `/${parts.join("/")}`);
const relative = fc.array(piece, { minLength: 1, maxLength: 8 }).map((parts) => parts.join("/"));

const segmentsOf = (path: string) => path.split("/").slice(1);

describe("normalizePath", () => {
  it("gives an absolute path without dot or empty segments, and is idempotent", () => {
    fc.assert(
      fc.property(absolute, relative, (base, rest) => {
        const normal = normalizePath(base);
        expect(normal.startsWith("/")).toBe(true);
        if (normal !== "/") {
          for (const segment of segmentsOf(normal)) expect(["", ".", ".."]).not.toContain(segment);
        }
        expect(normalizePath(normal)).toBe(normal);
        expect(normalizePath(`${base}/${rest}`)).toBe(normalizePath(`${normal}/${rest}`));
      }),
    );
  });
});

describe("resolveDocumentRef", () => {
  it("never resolves a reference to a place outside the added folders", () => {
    // Folders whose names are prefixes of one another, written as users type them.
    const folder = fc.constantFrom("/w/docs", "/w/docs/", "/w/doc", "/w/docs2", "/w/./docs", "/w/a b");
    fc.assert(
      fc.property(
        fc.array(folder, { minLength: 1, maxLength: 3 }),
        relative,
        relative,
        (roots, inside, ref) => {
          const resolved = resolveDocumentRef(`${roots[0]}/${inside}`, ref, roots);
          if (resolved === null) return;
          expect(roots.some((root) => isUnder(resolved, normalizePath(root)))).toBe(true);
          expect(normalizePath(resolved)).toBe(resolved);
        },
      ),
      { numRuns: 1000 },
    );
  });

  it("refuses what names a scheme or starts at the top, wherever the document is", () => {
    fc.assert(
      fc.property(
        absolute,
        relative,
        fc.constantFrom("/", "https:", "file:", "C:", "javascript:"),
        (root, rest, lead) => {
          expect(resolveDocumentRef(`${root}/doc.md`, `${lead}${rest}`, [root, "/"])).toBeNull();
        },
      ),
    );
  });
});

describe("findRootOf", () => {
  it("picks the innermost folder that holds the path, and the rest is the path below it", () => {
    const root = absolute.map((path) => ({ path: normalizePath(path), name: "" }));
    fc.assert(
      fc.property(fc.array(root, { maxLength: 4 }), absolute, (roots, raw) => {
        const path = normalizePath(raw);
        const found = findRootOf(path, roots);
        const holders = roots.filter((r) => r.path !== path && (r.path === "/" || isUnder(path, r.path)));
        if (holders.length === 0) {
          expect(found).toBeNull();
          return;
        }
        expect(found).not.toBeNull();
        const { root: match, rel } = found as NonNullable<typeof found>;
        expect(Math.max(...holders.map((r) => r.path.length))).toBe(match.path.length);
        expect(normalizePath(`${match.path}/${rel}`)).toBe(path);
        expect(rel.length).toBeGreaterThan(0);
      }),
    );
  });
});

describe("assetUrl", () => {
  it("keeps the whole path in the URL's path, and decodes back to it", () => {
    const name = fc
      .string({ unit: "grapheme", minLength: 1, maxLength: 8 })
      // Paths come normalized: no "." or ".." segment is ever handed over.
      .filter((s) => !s.includes("/") && s !== "." && s !== "..");
    fc.assert(
      fc.property(fc.array(name, { minLength: 1, maxLength: 5 }), (names) => {
        const path = `/${names.join("/")}`;
        const url = new URL(assetUrl(path));
        // A "?" or "#" left raw would cut the path short.
        expect(url.search).toBe("");
        expect(url.hash).toBe("");
        expect(decodeURIComponent(url.pathname)).toBe(path);
      }),
    );
  });
});
