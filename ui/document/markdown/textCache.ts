/**
 * A map from text to text that holds at most `limit` characters of keys and
 * values together, dropping the least recently used entries to stay within
 * it. An entry larger than the whole limit is never kept.
 */
export class TextCache {
  private readonly entries = new Map<string, string>();
  private held = 0;

  constructor(private readonly limit: number) {}

  /** The characters currently held, keys and values together. */
  get size(): number {
    return this.held;
  }

  get(key: string): string | undefined {
    const value = this.entries.get(key);
    if (value === undefined) return undefined;
    // Maps iterate in insertion order: re-inserting marks the entry as the most recent.
    this.entries.delete(key);
    this.entries.set(key, value);
    return value;
  }

  set(key: string, value: string): void {
    this.delete(key);
    const cost = key.length + value.length;
    if (cost > this.limit) return;
    this.entries.set(key, value);
    this.held += cost;
    for (const [oldest, oldValue] of this.entries) {
      if (this.held <= this.limit) break;
      this.entries.delete(oldest);
      this.held -= oldest.length + oldValue.length;
    }
  }

  clear(): void {
    this.entries.clear();
    this.held = 0;
  }

  private delete(key: string): void {
    const value = this.entries.get(key);
    if (value === undefined) return;
    this.entries.delete(key);
    this.held -= key.length + value.length;
  }
}
