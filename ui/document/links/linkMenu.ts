import { host } from "../../bridge/commands";
import { describeError, translate, type MessageKey } from "../../i18n/i18n";
import { openUrl, type LinkTarget } from "./links";

/** One entry of the application's context menu. */
export interface LinkMenuItem {
  readonly label: string;
  readonly action: () => void;
}

/** What the menu's actions need from the application. */
export interface LinkMenuActions {
  openInRightPane(path: string): void;
  showInfo(text: string): void;
  showError(text: string): void;
}

/** The items of a link's context menu, in the order they are shown. */
export function linkMenuItems(target: LinkTarget, actions: LinkMenuActions): LinkMenuItem[] {
  const report = (call: Promise<unknown>, done: MessageKey) =>
    call.then(
      () => actions.showInfo(translate(done)),
      (error: unknown) => actions.showError(describeError(error)),
    );
  if (target.kind === "md") {
    const { path } = target;
    return [
      { label: translate("openRight"), action: () => actions.openInRightPane(path) },
      {
        label: translate("copyPath"),
        action: () => void report(host.copyPath(path), "pathCopied"),
      },
    ];
  }
  const { url } = target;
  return [
    {
      label: translate("openInBrowser"),
      action: () => void openUrl(url).catch(() => actions.showError(translate("openUrlFailed"))),
    },
    {
      label: translate("copyUrl"),
      action: () => void report(host.copyText(url), "urlCopied"),
    },
  ];
}
