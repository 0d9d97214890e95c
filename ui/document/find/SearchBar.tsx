import type { KeyboardEvent, RefObject } from "react";
import { translate } from "../../i18n/i18n";
import { searchCountText } from "./search";
import "./search.css";

interface SearchBarProps {
  readonly query: string;
  readonly count: number;
  readonly index: number;
  /** The trimmed query the count is for. */
  readonly searched: string;
  readonly input: RefObject<HTMLInputElement | null>;
  readonly onQuery: (query: string) => void;
  readonly onStep: (direction: 1 | -1) => void;
  readonly onClose: () => void;
}

/** The find bar over a document: the query, the hit count, previous, next and close. */
export function SearchBar({
  query,
  count,
  index,
  searched,
  input,
  onQuery,
  onStep,
  onClose,
}: SearchBarProps) {
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    // Enter also confirms an input method's composition; that one is not a step.
    if (event.key !== "Enter" || event.nativeEvent.isComposing) return;
    event.preventDefault();
    onStep(event.shiftKey ? -1 : 1);
  };
  return (
    <div className="search-bar">
      <input
        ref={input}
        type="text"
        value={query}
        placeholder={translate("searchPlaceholder")}
        aria-label={translate("searchPlaceholder")}
        autoFocus
        spellCheck={false}
        onChange={(event) => onQuery(event.target.value)}
        onKeyDown={onKeyDown}
      />
      <span className="search-count" aria-live="polite">
        {searchCountText(count, index, searched)}
      </span>
      <button type="button" title={translate("searchPrev")} onClick={() => onStep(-1)}>
        ↑
      </button>
      <button type="button" title={translate("searchNext")} onClick={() => onStep(1)}>
        ↓
      </button>
      <button type="button" title={translate("searchClose")} onClick={onClose}>
        ✕
      </button>
    </div>
  );
}
