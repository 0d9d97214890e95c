import { useEffect, useRef, useState } from "react";

export const COPY_FEEDBACK_MS = 1200;

/** Which copy button last succeeded, for a moment, to show a check mark. */
export function useCopyFeedback<K extends string>(): [
  K | null,
  (key: K, copy: () => Promise<boolean>) => void,
] {
  const [copied, setCopied] = useState<K | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  const run = (key: K, copy: () => Promise<boolean>) => {
    void copy().then((ok) => {
      if (!ok) return;
      clearTimeout(timer.current);
      setCopied(key);
      timer.current = setTimeout(() => setCopied(null), COPY_FEEDBACK_MS);
    });
  };
  return [copied, run];
}
