import { shellOps } from "../bridge/commands";
import { translate, type Locale } from "../i18n/i18n";
import type { Notify } from "../state/deps";

export const HELP_WEBSITE = "https://lumvar.dev/help";

/** The help address for a locale; Japanese readers get the Japanese pages. */
export function helpWebsiteUrl(locale: Locale): string {
  if (locale !== "ja") return HELP_WEBSITE;
  const url = new URL(HELP_WEBSITE);
  url.searchParams.set("lang", "ja");
  return url.toString();
}

/** The address as the settings dialog shows it: without its scheme. */
export const helpWebsiteLabel = (): string => HELP_WEBSITE.replace(/^[a-z][a-z0-9+.-]*:\/\//i, "");

/** Opens the help website in the default browser. */
export async function openWebsite(locale: Locale, notify: Notify): Promise<void> {
  try {
    await shellOps.openUrl(helpWebsiteUrl(locale));
  } catch {
    notify("error", translate("openUrlFailed"));
  }
}
