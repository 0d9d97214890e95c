import { useMemo } from "react";
import { openFileLabel, rootLabels } from "../common/paths";
import { Sidebar } from "../sidebar/Sidebar";
import type { AppActions } from "./actions";
import type { AppState } from "../state/appState";
import { displayOrder } from "../state/openFiles";

/** The sidebar fed from the application state. */
export function WindowSidebar({
  state,
  actions,
  hidden = false,
}: {
  state: AppState;
  actions: AppActions;
  hidden?: boolean;
}) {
  const { roots, openFiles, unseenChanges } = state;
  const named = useMemo(() => {
    const labels = rootLabels(roots);
    return displayOrder(openFiles).map((entry) => ({
      ...entry,
      name: openFileLabel(entry.path, roots, labels),
      changedUnseen: unseenChanges.includes(entry.path),
    }));
  }, [roots, openFiles, unseenChanges]);
  return (
    <Sidebar
      width={state.sidebarWidth}
      hidden={hidden}
      roots={roots}
      openFiles={named}
      currentPath={state.mainDoc?.path ?? null}
      rightPath={state.rightDoc?.path ?? null}
      collapsed={state.collapsedSections}
      hideEmptyDirs={state.settings.hideEmptyDirs}
      version={state.version}
      onToggleSection={actions.toggleSection}
      onAddRoot={actions.addFolder}
      onRemoveRoot={actions.removeRoot}
      onSelectOpen={actions.selectOpen}
      onCloseOpen={actions.closeOpen}
      onPreviewFile={actions.previewFile}
      onPinFile={actions.pinFile}
      onOpenRight={actions.openRight}
      onFileMenu={actions.sidebarMenu}
      onReorderOpen={actions.reorderOpen}
      onReorderRoots={actions.reorderRoots}
      onSortOpen={actions.sortOpen}
      onSortRoots={actions.sortRoots}
      onError={actions.errorText}
      onNotice={actions.infoText}
      onOpenSettings={actions.openSettings}
    />
  );
}
