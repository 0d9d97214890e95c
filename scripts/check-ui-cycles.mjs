#!/usr/bin/env node
// Proves the UI's folders import each other without a cycle. Reads every
// module under ui/ except tests, the test helpers and the benchmarks' page
// code, resolves its relative imports (static, re-exports, type-only,
// side-effect and dynamic import()), draws an edge from the importing file's
// room to the imported file's room, prints that graph and fails, listing every
// cycle with the imports behind its edges, when there is one.
//
// A room is a top folder of ui/, or one of the rooms inside ui/document/ (the
// files directly in ui/document/ are the room "document"); the files directly
// in ui/ are the room ".". A room importing its own files is no cycle.
// The optional argument is the directory to scan (ui/ by default).
import { existsSync, readdirSync, readFileSync, statSync } from "node:fs";
import { dirname, join, relative, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";

const root = resolve(process.argv[2] ?? join(dirname(fileURLToPath(import.meta.url)), "..", "ui"));
const SKIPPED_DIRS = new Set(["node_modules", "dist", "dist-bench", "testing", "bench"]);
const SOURCE = /\.(ts|tsx|mts|js|jsx|mjs)$/;
const TEST = /\.test\.[^/]+$/;

function modules(dir, top = true) {
  const found = [];
  for (const name of readdirSync(dir).sort()) {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) {
      // testing/ and bench/ are skipped only at the top, where they are ui/'s own.
      if (name === "node_modules" || name.startsWith(".") || (top && SKIPPED_DIRS.has(name))) continue;
      found.push(...modules(path, false));
    } else if (SOURCE.test(name) && !TEST.test(name) && !name.endsWith(".config.js")) {
      found.push(path);
    }
  }
  return found;
}

function roomOf(file) {
  const parts = relative(root, file).split(sep);
  if (parts.length === 1) return ".";
  if (parts[0] === "document" && parts.length > 2) return `document/${parts[1]}`;
  return parts[0];
}

// Blanks comments and the contents of strings other than the ones an import
// names, so that text inside them never reads as an import. A slash after an
// operand is division; anywhere else it opens a regular expression.
function code(source) {
  let out = "";
  let i = 0;
  let lastSignificant = "";
  const blank = (text) => text.replace(/[^\n]/g, " ");
  const skipString = (quote) => {
    let j = i + 1;
    while (j < source.length && source[j] !== quote && source[j] !== "\n") j += source[j] === "\\" ? 2 : 1;
    return j + 1;
  };
  const skipTemplate = () => {
    let j = i + 1;
    let depth = 0;
    while (j < source.length) {
      const c = source[j];
      if (c === "\\") j += 2;
      else if (depth === 0 && c === "`") return j + 1;
      else if (c === "$" && source[j + 1] === "{") (depth++, (j += 2));
      else if (depth > 0 && c === "}") (depth--, j++);
      else j++;
    }
    return j;
  };
  const skipRegex = () => {
    let j = i + 1;
    let inClass = false;
    while (j < source.length && source[j] !== "\n") {
      const c = source[j];
      if (c === "\\") j += 2;
      else if (c === "[") ((inClass = true), j++);
      else if (c === "]") ((inClass = false), j++);
      else if (c === "/" && !inClass) return j + 1;
      else j++;
    }
    return j;
  };
  while (i < source.length) {
    const c = source[i];
    const next = source[i + 1];
    let end;
    if (c === "/" && next === "/") {
      end = source.indexOf("\n", i);
      if (end < 0) end = source.length;
      out += blank(source.slice(i, end));
    } else if (c === "/" && next === "*") {
      end = source.indexOf("*/", i + 2);
      end = end < 0 ? source.length : end + 2;
      out += blank(source.slice(i, end));
    } else if (c === '"' || c === "'") {
      end = skipString(c);
      const named = /(\bfrom|\bimport\s*\(?)\s*$/.test(out.slice(-40));
      out += named ? source.slice(i, end) : c + blank(source.slice(i + 1, end - 1)) + c;
      lastSignificant = c;
    } else if (c === "`") {
      end = skipTemplate();
      out += "`" + blank(source.slice(i + 1, end - 1)) + "`";
      lastSignificant = "`";
    } else if (c === "/" && !/[\w$)\]"'`]/.test(lastSignificant)) {
      end = skipRegex();
      out += blank(source.slice(i, end));
      lastSignificant = ")";
    } else {
      end = i + 1;
      out += c;
      if (!/\s/.test(c)) lastSignificant = c;
      // `return /x/` is a regular expression though `n` is a word character.
      if (/\b(return|typeof|case|in|of|void|throw)$/.test(source.slice(Math.max(0, i - 6), i + 1)))
        lastSignificant = "(";
    }
    i = end;
  }
  return out;
}

const IMPORTS = [
  // import x from "…", import type { X } from "…", export { x } from "…", export * from "…"
  /(?:^|[;}\s])(?:import|export)\s[^;"'`]*?\bfrom\s*(["'])([^"'\n]+)\1/g,
  // import "…" (for its side effects)
  /(?:^|[;}\s])import\s*(["'])([^"'\n]+)\1/g,
  // import("…")
  /\bimport\s*\(\s*(["'])([^"'\n]+)\1\s*[,)]/g,
];

function importsOf(file) {
  const text = code(readFileSync(file, "utf8"));
  const specifiers = [];
  for (const pattern of IMPORTS) for (const match of text.matchAll(pattern)) specifiers.push(match[2]);
  return specifiers.filter((s) => s.startsWith("./") || s.startsWith("../"));
}

function resolveImport(from, specifier) {
  const base = resolve(dirname(from), specifier.replace(/[?#].*$/, ""));
  const stem = base.replace(/\.(js|jsx|mjs)$/, "");
  const candidates = [base, ...[".ts", ".tsx", ".d.ts", ".mts"].map((ext) => stem + ext)];
  candidates.push(...["index.ts", "index.tsx"].map((name) => join(base, name)));
  return candidates.find((path) => existsSync(path) && statSync(path).isFile());
}

const files = modules(root);
const rooms = new Set(files.map(roomOf));
// edges.get(from).get(to) = the imports behind that edge, as "file imports specifier"
const edges = new Map([...rooms].map((room) => [room, new Map()]));
const unresolved = [];
for (const file of files) {
  const from = roomOf(file);
  for (const specifier of importsOf(file)) {
    const target = resolveImport(file, specifier);
    if (!target) {
      unresolved.push(`${relative(root, file)} imports "${specifier}"`);
      continue;
    }
    // A file outside the scanned tree (ui/testing/, ui/bench/) is no room of the graph.
    if (relative(root, target).startsWith("..") || !files.includes(target)) continue;
    const to = roomOf(target);
    if (to === from) continue;
    if (!edges.get(from).has(to)) edges.get(from).set(to, []);
    edges
      .get(from)
      .get(to)
      .push(`${relative(root, file)} imports "${specifier}"`);
  }
}

const names = [...rooms].sort();
const width = Math.max(...names.map((n) => n.length));
console.log(`Import graph between ui/ folders (folder -> folders it imports), ${files.length} modules:`);
for (const room of names) {
  const targets = [...edges.get(room).keys()].sort();
  console.log(`  ${room.padEnd(width)} -> ${targets.length ? targets.join(", ") : "(nothing)"}`);
}

if (unresolved.length) {
  console.error(`\nImports that name no file:\n${unresolved.map((u) => `  ${u}`).join("\n")}`);
  process.exit(1);
}

// Every elementary cycle, each found once from its alphabetically first room:
// a depth-first walk from each room that visits only rooms after it.
const cycles = [];
for (const [index, start] of names.entries()) {
  const allowed = new Set(names.slice(index));
  const path = [start];
  const onPath = new Set(path);
  const walk = (room) => {
    for (const next of [...edges.get(room).keys()].sort()) {
      if (next === start) cycles.push([...path, start]);
      else if (allowed.has(next) && !onPath.has(next)) {
        path.push(next);
        onPath.add(next);
        walk(next);
        onPath.delete(next);
        path.pop();
      }
    }
  };
  walk(start);
}

if (cycles.length === 0) {
  console.log("No cycle.");
  process.exit(0);
}
console.error(`\n${cycles.length} import cycle${cycles.length === 1 ? "" : "s"} between ui/ folders:`);
for (const cycle of cycles) {
  const from = cycle[cycle.length - 2];
  const to = cycle[cycle.length - 1];
  const closing = edges.get(from).get(to);
  const more = closing.length > 1 ? ` (and ${closing.length - 1} more)` : "";
  console.error(`  ${cycle.join(" -> ")}\n      closed by ${closing[0]}${more}`);
}
// The edge a change added may close none of the cycles above, so every edge
// on them is named once, with the imports behind it.
const onCycles = new Set(cycles.flatMap((cycle) => cycle.slice(1).map((to, i) => `${cycle[i]} -> ${to}`)));
console.error("\nThe edges on those cycles:");
for (const edge of [...onCycles].sort()) {
  const [from, to] = edge.split(" -> ");
  console.error(`  ${edge}: ${edges.get(from).get(to).join("; ")}`);
}
process.exit(1);
