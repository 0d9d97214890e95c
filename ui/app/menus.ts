import { host } from "../bridge/commands";
import { translate } from "../i18n/i18n";
import type { FileMenuSource } from "../sidebar/sidebarTypes";
import type { MenuItem } from "../state/appState";
import { runAction, showNotice } from "../state/notices";
import { closeOpenFile, showInMain, showInRight } from "../workspace/paneOps";
import { removeRoot } from "../workspace/rootOps";
import type { AppStore } from "../state/store";

// The context menus of the sidebar rows. Labels are made when a menu opens;
// a menu is gone long before the locale could change under it.

/** Copies a path and says so; a failure becomes an error notice. */
export async function copyPathWithNotice(store: AppStore, path: string): Promise<void> {
  if (await runAction(store, () => host.copyPath(path))) showNotice(store, "info", translate("pathCopied"));
}

const item = (label: string, action: () => unknown): MenuItem => ({ label, action: () => void action() });

function revealAndCopyItems(store: AppStore, path: string): MenuItem[] {
  return [
    item(translate("showInFileManager"), () => runAction(store, () => host.showInFileManager(path))),
    item(translate("copyPath"), () => copyPathWithNotice(store, path)),
  ];
}

function fileItems(store: AppStore, path: string): MenuItem[] {
  return [
    item(translate("openRight"), () => showInRight(store, path)),
    item(translate("menuKeepOpen"), () => showInMain(store, path, "pin")),
    item(translate("openInEditor"), () => runAction(store, () => host.openInEditor(path))),
    ...revealAndCopyItems(store, path),
  ];
}

export function sidebarMenuItems(store: AppStore, path: string, source: FileMenuSource): MenuItem[] {
  switch (source) {
    case "tree":
      return fileItems(store, path);
    case "open":
      return [
        ...fileItems(store, path),
        item(translate("menuCloseFromList"), () => closeOpenFile(store, path)),
      ];
    case "root":
      return [
        item(translate("menuRemoveRoot"), () => removeRoot(store, path)),
        ...revealAndCopyItems(store, path),
      ];
  }
}
