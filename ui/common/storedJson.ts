// Both saved texts are JSON objects whose first field is the format version.
// Anything else (no text, broken JSON, another version) counts as nothing saved.

export const FORMAT_VERSION = 1;

export type StoredObject = Readonly<Record<string, unknown>>;

export function isRecord(value: unknown): value is StoredObject {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** The stored object when the text parses and carries this format's version; null otherwise. */
export function parseVersioned(text: unknown): StoredObject | null {
  if (typeof text !== "string") return null;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  return isRecord(value) && value.version === FORMAT_VERSION ? value : null;
}
