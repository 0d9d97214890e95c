import { translate } from "../../i18n/i18n";
import { assetUrl, resolveDocumentRef } from "../markdown/paths";

/**
 * Local images inside the added folders load through the host's asset
 * scheme; everything else (web addresses, absolute paths, references that
 * climb out of the folders) is replaced by a visible placeholder, so nothing
 * remote is ever fetched. Inline data: images are left as they are.
 */
export function applyImagePolicy(body: ParentNode, docPath: string, roots: readonly string[]): void {
  for (const img of Array.from(body.querySelectorAll("img"))) {
    // A srcset would let the engine fetch a candidate the policy never saw,
    // even beside an inline data: source.
    img.removeAttribute("srcset");
    const src = img.getAttribute("src") ?? "";
    if (src.startsWith("data:")) continue;
    // Schemes and absolute paths never resolve, so web addresses land here too.
    const resolved = resolveDocumentRef(docPath, src, roots);
    if (resolved === null) {
      img.replaceWith(blockedPlaceholder(img.ownerDocument, src));
      continue;
    }
    img.addEventListener("error", () => markBroken(img, src), { once: true });
    img.setAttribute("src", assetUrl(resolved));
  }
  for (const source of Array.from(body.querySelectorAll("picture > source"))) source.remove();
}

function blockedPlaceholder(doc: Document, src: string): HTMLSpanElement {
  const span = doc.createElement("span");
  span.className = "lumvar-blocked-img";
  span.textContent = translate("imageBlocked", { src: src === "" ? translate("emptySrc") : src });
  span.title = translate("imageBlockedTitle");
  return span;
}

function markBroken(img: HTMLImageElement, src: string): void {
  img.classList.add("lumvar-broken-img");
  img.alt = translate("imageBroken", { src });
}
