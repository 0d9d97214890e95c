import type { Notice } from "../state/appState";

/** The one message at the bottom of the window. */
export function NoticeBox({ notice }: { notice: Notice }) {
  return (
    <div className={`notice notice-${notice.kind}`} role={notice.kind === "error" ? "alert" : "status"}>
      {notice.message}
    </div>
  );
}
