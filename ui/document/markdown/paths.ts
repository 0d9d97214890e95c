import { normalizePath, parentDir } from "../../common/paths";
import { wellFormed } from "./wellFormed";

const SCHEME = /^[a-zA-Z][a-zA-Z0-9+.-]*:/;
const MARKDOWN_EXTENSION = /\.(?:md|markdown)$/i;

/** The same test the host applies: ".md" or ".markdown" in any case. */
export function isMarkdownPath(path: string): boolean {
  return MARKDOWN_EXTENSION.test(path);
}

/** True when a reference names a scheme ("https:", "mailto:", "C:"…). */
export function hasScheme(ref: string): boolean {
  return SCHEME.test(ref);
}

/**
 * Splits a reference at its first "#"; `fragment` is null when there is none.
 * A query ("flowchart.md?id=foo", written for documentation sites) is dropped
 * from the path: a file on disk takes none, and a "?" in a file's own name is
 * written "%3F" in a link.
 */
export function splitFragment(ref: string): { path: string; fragment: string | null } {
  const at = ref.indexOf("#");
  const beforeHash = at < 0 ? ref : ref.slice(0, at);
  const query = beforeHash.indexOf("?");
  const path = query < 0 ? beforeHash : beforeHash.slice(0, query);
  return { path, fragment: at < 0 ? null : ref.slice(at + 1) };
}

/**
 * Resolves a relative reference written in a document against the document's
 * folder, and gives it only when it stays inside one of the added folders.
 * Existence is not checked: opening a missing target fails later, visibly.
 */
export function resolveDocumentRef(docPath: string, ref: string, roots: readonly string[]): string | null {
  if (hasScheme(ref) || ref.startsWith("/")) return null;
  let decoded: string;
  try {
    decoded = decodeURI(ref);
  } catch {
    return null;
  }
  const resolved = normalizePath(`${parentDir(docPath)}/${decoded}`);
  for (const root of roots) {
    const top = normalizePath(root);
    // A root at the top of the file system already ends in "/".
    const prefix = top.endsWith("/") ? top : `${top}/`;
    if (resolved === top || resolved.startsWith(prefix)) return resolved;
  }
  return null;
}

/**
 * The URL under which the host serves a local file to the page. Each segment
 * is percent-encoded on its own so the slashes stay path separators.
 */
export function assetUrl(path: string): string {
  const segments = path.split("/").map((segment) => encodeURIComponent(wellFormed(segment)));
  return `lumvar-asset://localhost${segments.join("/")}`;
}
