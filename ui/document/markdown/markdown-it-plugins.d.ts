declare module "markdown-it-footnote" {
  import type { MarkdownIt } from "markdown-it";

  export default function footnote(md: MarkdownIt): void;
}

declare module "markdown-it-emoji" {
  import type { MarkdownIt } from "markdown-it";

  interface EmojiOptions {
    /** Shortcode name (without colons) to the text it becomes. */
    defs?: Readonly<Record<string, string>>;
    /** Emoticons such as ":)" for a shortcode name; empty turns them off. */
    shortcuts?: Readonly<Record<string, string | readonly string[]>>;
    enabled?: readonly string[];
  }

  export const full: (md: MarkdownIt, options?: EmojiOptions) => void;
  export const light: (md: MarkdownIt, options?: EmojiOptions) => void;
  export const bare: (md: MarkdownIt, options?: EmojiOptions) => void;
}
