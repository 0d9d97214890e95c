import hljs from "highlight.js/lib/core";
import bash from "highlight.js/lib/languages/bash";
import c from "highlight.js/lib/languages/c";
import cpp from "highlight.js/lib/languages/cpp";
import csharp from "highlight.js/lib/languages/csharp";
import css from "highlight.js/lib/languages/css";
import diff from "highlight.js/lib/languages/diff";
import go from "highlight.js/lib/languages/go";
import graphql from "highlight.js/lib/languages/graphql";
import ini from "highlight.js/lib/languages/ini";
import java from "highlight.js/lib/languages/java";
import javascript from "highlight.js/lib/languages/javascript";
import json from "highlight.js/lib/languages/json";
import kotlin from "highlight.js/lib/languages/kotlin";
import less from "highlight.js/lib/languages/less";
import lua from "highlight.js/lib/languages/lua";
import makefile from "highlight.js/lib/languages/makefile";
import markdown from "highlight.js/lib/languages/markdown";
import objectivec from "highlight.js/lib/languages/objectivec";
import perl from "highlight.js/lib/languages/perl";
import php from "highlight.js/lib/languages/php";
import phpTemplate from "highlight.js/lib/languages/php-template";
import plaintext from "highlight.js/lib/languages/plaintext";
import python from "highlight.js/lib/languages/python";
import pythonRepl from "highlight.js/lib/languages/python-repl";
import r from "highlight.js/lib/languages/r";
import ruby from "highlight.js/lib/languages/ruby";
import rust from "highlight.js/lib/languages/rust";
import scss from "highlight.js/lib/languages/scss";
import shell from "highlight.js/lib/languages/shell";
import sql from "highlight.js/lib/languages/sql";
import swift from "highlight.js/lib/languages/swift";
import typescript from "highlight.js/lib/languages/typescript";
import vbnet from "highlight.js/lib/languages/vbnet";
import wasm from "highlight.js/lib/languages/wasm";
import xml from "highlight.js/lib/languages/xml";
import yaml from "highlight.js/lib/languages/yaml";
import type { LanguageFn } from "highlight.js";
import { TextCache } from "./textCache";

// Only this fixed set is bundled: the full library would add about a megabyte
// for languages nobody has asked for, and auto-detection is never used.
const LANGUAGES: ReadonlyArray<readonly [string, LanguageFn]> = [
  ["xml", xml],
  ["bash", bash],
  ["c", c],
  ["cpp", cpp],
  ["csharp", csharp],
  ["css", css],
  ["markdown", markdown],
  ["diff", diff],
  ["ruby", ruby],
  ["go", go],
  ["graphql", graphql],
  ["ini", ini],
  ["java", java],
  ["javascript", javascript],
  ["json", json],
  ["kotlin", kotlin],
  ["less", less],
  ["lua", lua],
  ["makefile", makefile],
  ["perl", perl],
  ["objectivec", objectivec],
  ["php", php],
  ["php-template", phpTemplate],
  ["plaintext", plaintext],
  ["python", python],
  ["python-repl", pythonRepl],
  ["r", r],
  ["rust", rust],
  ["scss", scss],
  ["shell", shell],
  ["sql", sql],
  ["swift", swift],
  ["yaml", yaml],
  ["typescript", typescript],
  ["vbnet", vbnet],
  ["wasm", wasm],
];

for (const [name, language] of LANGUAGES) hljs.registerLanguage(name, language);

/** The names the highlighter was given, in registration order. */
export const REGISTERED_LANGUAGES: readonly string[] = LANGUAGES.map(([name]) => name);

// Highlighted blocks of recent renders. A document is rendered again, whole,
// on every change on disk and every change of colour scheme, while most of its
// code blocks stay as they were; highlighting is the costliest step of the
// engine's own work. About 16 MB at most.
const recent = new TextCache(8_000_000);

/**
 * Highlights a fenced block's text, or gives "" so the engine escapes it
 * itself: for a missing or unknown language, and when the grammar throws.
 * The lookup ignores case and accepts aliases ("JS", "sh", "yml").
 */
export function highlightCode(code: string, language: string): string {
  if (!language || !hljs.getLanguage(language)) return "";
  // A language name never holds a line break, so the key is unambiguous.
  const key = `${language}\n${code}`;
  const known = recent.get(key);
  if (known !== undefined) return known;
  const html = highlightNow(code, language);
  recent.set(key, html);
  return html;
}

/** Forgets every remembered block, so the next render highlights afresh (the render benchmark's cold runs). */
export function forgetHighlights(): void {
  recent.clear();
}

function highlightNow(code: string, language: string): string {
  try {
    return hljs.highlight(code, { language, ignoreIllegals: true }).value;
  } catch {
    return "";
  }
}
