import { useEffect, type ChangeEvent, type MouseEvent as ReactMouseEvent } from "react";
import { X } from "lucide-react";
import type { ThemeChoice } from "../bridge/commands";
import { useLatest } from "../common/useLatest";
import { isValidLocale, translate, type Locale, type MessageKey } from "../i18n/i18n";
import { helpWebsiteLabel } from "./helpWebsite";
import type { Settings } from "../state/appState";
import "./settings.css";

export interface SettingsModalProps {
  readonly settings: Settings;
  readonly locale: Locale;
  /** The application's version; empty when unknown. */
  readonly version: string;
  readonly onLocale: (locale: Locale) => void;
  readonly onTheme: (theme: ThemeChoice) => void;
  readonly onHideEmptyDirs: (on: boolean) => void;
  readonly onFullWidthBody: (on: boolean) => void;
  readonly onMarkChanges: (on: boolean) => void;
  readonly onSaveSession: (on: boolean) => void;
  readonly onOpenWebsite: () => void;
  readonly onClose: () => void;
}

const THEME_CHOICES: readonly { theme: ThemeChoice; label: MessageKey }[] = [
  { theme: "light", label: "settingsThemeLight" },
  { theme: "dark", label: "settingsThemeDark" },
  { theme: "auto", label: "settingsThemeAuto" },
];

interface CheckRowProps {
  readonly checked: boolean;
  readonly title: MessageKey;
  readonly note: MessageKey;
  readonly onChange: (on: boolean) => void;
}

function CheckRow({ checked, title, note, onChange }: CheckRowProps) {
  return (
    <label className="settings-row settings-check">
      <input type="checkbox" checked={checked} onChange={(e) => onChange(e.target.checked)} />
      <span className="settings-check-text">
        <span className="settings-label">{translate(title)}</span>
        <span className="settings-note">{translate(note)}</span>
      </span>
    </label>
  );
}

/** The settings dialog. Every control takes effect at once through its callback. */
export function SettingsModal(props: SettingsModalProps) {
  const { settings, locale, version } = props;
  const latest = useLatest(props);

  // Escape belongs to the dialog while it is open: seen first, on the window's
  // capture phase, and kept from every other handler (find bar, menus).
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      event.preventDefault();
      event.stopImmediatePropagation();
      latest.current.onClose();
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, [latest]);

  const onBackdropPress = (event: ReactMouseEvent<HTMLDivElement>) => {
    if (event.target === event.currentTarget) props.onClose();
  };
  const onLanguage = (event: ChangeEvent<HTMLSelectElement>) => {
    if (isValidLocale(event.target.value)) props.onLocale(event.target.value);
  };

  return (
    <div className="settings-backdrop" onMouseDown={onBackdropPress}>
      <div className="settings-modal" role="dialog" aria-modal="true" aria-labelledby="settings-title">
        <div className="settings-header">
          <h2 id="settings-title" className="settings-title">
            {translate("settingsTitle")}
          </h2>
          <button
            type="button"
            className="pane-tool"
            title={translate("settingsClose")}
            aria-label={translate("settingsClose")}
            onClick={props.onClose}
          >
            <X size={16} aria-hidden="true" />
          </button>
        </div>
        <div className="settings-row">
          <label className="settings-label" htmlFor="settings-language">
            {translate("settingsLanguage")}
          </label>
          <select id="settings-language" className="settings-select" value={locale} onChange={onLanguage}>
            <option value="en">English</option>
            <option value="ja">日本語</option>
          </select>
        </div>
        <div className="settings-row">
          <span id="settings-theme-label" className="settings-label">
            {translate("settingsTheme")}
          </span>
          <div className="settings-segment" role="radiogroup" aria-labelledby="settings-theme-label">
            {THEME_CHOICES.map(({ theme, label }) => (
              <button
                key={theme}
                type="button"
                role="radio"
                aria-checked={settings.theme === theme}
                className={settings.theme === theme ? "on" : undefined}
                onClick={() => props.onTheme(theme)}
              >
                {translate(label)}
              </button>
            ))}
          </div>
        </div>
        <CheckRow
          checked={settings.hideEmptyDirs}
          title="settingsHideEmptyDirs"
          note="settingsHideEmptyDirsNote"
          onChange={props.onHideEmptyDirs}
        />
        <CheckRow
          checked={settings.fullWidthBody}
          title="settingsFullWidthBody"
          note="settingsFullWidthBodyNote"
          onChange={props.onFullWidthBody}
        />
        <CheckRow
          checked={settings.markChanges}
          title="settingsMarkChanges"
          note="settingsMarkChangesNote"
          onChange={props.onMarkChanges}
        />
        <CheckRow
          checked={settings.saveSession}
          title="settingsSaveSession"
          note="settingsSaveSessionNote"
          onChange={props.onSaveSession}
        />
        <div className="settings-about">
          <div className="settings-about-title">{translate("settingsAboutTitle")}</div>
          <div className="settings-about-name">{version ? `Lumvar ${version}` : "Lumvar"}</div>
          <div className="settings-note">{translate("tagline")}</div>
          <div className="settings-note">{translate("settingsAboutCredits")}</div>
          <button type="button" className="settings-about-link" onClick={props.onOpenWebsite}>
            {helpWebsiteLabel()}
          </button>
        </div>
      </div>
    </div>
  );
}
