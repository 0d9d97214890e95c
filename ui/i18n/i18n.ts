import { en, ja, type MessageKey } from "./catalogue";

export type { MessageKey } from "./catalogue";

export type Locale = "en" | "ja";

/** Placeholder name → value; numbers are written in plain decimal. */
export type MessageParams = Readonly<Record<string, string | number>>;

export type MessageTable = Readonly<Partial<Record<MessageKey, string>>>;

export interface TranslateContext {
  readonly locale: Locale;
  /** Mac tooltips read Cmd+ and Finder; everywhere else Ctrl+ and the file manager. */
  readonly mac: boolean;
  readonly tables?: Readonly<Record<Locale, MessageTable>>;
}

const catalogue: Readonly<Record<Locale, MessageTable>> = { en, ja };

// Keys whose wording names a Mac-only application; elsewhere they read as
// Linux desktop applications word the same action.
const nonMacRemap: Partial<Record<MessageKey, MessageKey>> = { showInFileManager: "showInFileManagerOffMac" };

export function isValidLocale(value: unknown): value is Locale {
  return value === "en" || value === "ja";
}

export function detectMacPlatform(userAgent: string): boolean {
  return userAgent.includes("Macintosh") || userAgent.includes("Mac OS X");
}

export const isMacPlatform: boolean = detectMacPlatform(
  typeof navigator === "undefined" ? "" : navigator.userAgent,
);

let currentLocale: Locale = "en";

export function setLocale(locale: Locale): void {
  currentLocale = locale;
}

export function getLocale(): Locale {
  return currentLocale;
}

export function isMessageKey(key: string): key is MessageKey {
  return Object.hasOwn(en, key);
}

function plainDecimal(value: number): string {
  // String(1e21) would print an exponent; integers that large are still counts.
  return Number.isSafeInteger(value) || !Number.isInteger(value) ? String(value) : BigInt(value).toString();
}

/**
 * Fills the first occurrence of each {name} in the template. Positions are
 * found in the template itself, so a value that happens to contain another
 * placeholder's braces (a path such as "/notes/{time}.md") is left as written.
 */
export function fillPlaceholders(template: string, params?: MessageParams): string {
  const fills: { at: number; length: number; text: string }[] = [];
  for (const [name, value] of Object.entries(params ?? {})) {
    const token = `{${name}}`;
    const at = template.indexOf(token);
    if (at >= 0)
      fills.push({
        at,
        length: token.length,
        text: typeof value === "number" ? plainDecimal(value) : String(value),
      });
  }
  fills.sort((a, b) => a.at - b.at);
  let out = "";
  let from = 0;
  for (const fill of fills) {
    out += template.slice(from, fill.at) + fill.text;
    from = fill.at + fill.length;
  }
  return out + template.slice(from);
}

export function translateIn(context: TranslateContext, key: MessageKey, params?: MessageParams): string {
  const tables = context.tables ?? catalogue;
  const lookup = context.mac ? key : (nonMacRemap[key] ?? key);
  const template = tables[context.locale][lookup] ?? tables.en[lookup] ?? lookup;
  const text = fillPlaceholders(template, params);
  return context.mac ? text : text.replaceAll("Cmd+", "Ctrl+");
}

/** The text of a catalogue key in the current locale, for this platform. */
export function translate(key: MessageKey, params?: MessageParams): string {
  return translateIn({ locale: currentLocale, mac: isMacPlatform }, key, params);
}

function textParams(params: unknown): MessageParams {
  if (typeof params !== "object" || params === null) return {};
  const out: Record<string, string | number> = {};
  for (const [name, value] of Object.entries(params)) {
    if (typeof value === "string" || typeof value === "number") out[name] = value;
  }
  return out;
}

function anyToText(value: unknown): string {
  if (value instanceof Error) return value.message;
  try {
    return String(value);
  } catch {
    // Objects without a prototype cannot be converted; say what they are.
    return Object.prototype.toString.call(value);
  }
}

/** Turns whatever a rejected host command delivered into a text for the user. */
export function describeError(error: unknown): string {
  if (typeof error === "object" && error !== null && typeof (error as { code?: unknown }).code === "string") {
    const { code, params, message } = error as { code: string; params?: unknown; message?: unknown };
    const key = `hostError.${code}`;
    if (isMessageKey(key)) return translate(key, textParams(params));
    return typeof message === "string" && message !== "" ? message : code;
  }
  return anyToText(error);
}
