// Text the user types keeps the usual editing keys: select-all and copy act
// on the field, not on the document.

const TEXT_INPUT_TYPES = new Set(["text", "search", "url", "tel", "password", "email", "number"]);

export type TextField = HTMLInputElement | HTMLTextAreaElement;

export function isTextField(element: EventTarget | Element | null | undefined): element is TextField {
  if (typeof HTMLTextAreaElement !== "undefined" && element instanceof HTMLTextAreaElement) return true;
  return (
    typeof HTMLInputElement !== "undefined" &&
    element instanceof HTMLInputElement &&
    TEXT_INPUT_TYPES.has(element.type)
  );
}

/** The selected part of a field's text; empty without a selection (or where fields have none). */
export function selectedFieldText(field: TextField): string {
  const { selectionStart, selectionEnd } = field;
  if (selectionStart === null || selectionEnd === null) return "";
  return field.value.slice(selectionStart, selectionEnd);
}
