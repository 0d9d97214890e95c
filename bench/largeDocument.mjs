// A log-like document of prose lines with a heading now and then, the same on every run.
export function largeDocument(chars) {
  const words = "the assistant wrote another line of its running log while the reader kept scrolling".split(
    " ",
  );
  const lines = ["# Large log", ""];
  let size = 0;
  for (let i = 1; size < chars; i += 1) {
    const line =
      i % 40 === 0
        ? `\n## Step ${i}\n`
        : Array.from({ length: 6 + (i % 17) }, (_, w) => words[(i * 7 + w * 3) % words.length]).join(" ") +
          ` \`item_${i}\` see notes/step-${i}.md`;
    lines.push(line);
    size += line.length + 1;
  }
  return lines.join("\n");
}
