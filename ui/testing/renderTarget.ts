/** A render target of /w/docs/notes.md, in the one added folder: `content` as the view hands it over, nothing to copy, notices dropped. */
export function testTarget(content: string, reuseKey?: string) {
  return {
    filePath: "/w/docs/notes.md",
    content,
    roots: ["/w/docs"],
    reuseKey,
    copyText: () => Promise.resolve(null),
    onNotice: () => undefined,
  };
}
