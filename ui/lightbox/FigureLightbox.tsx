import { useEffect, useImperativeHandle, useLayoutEffect, useRef, useState, type Ref } from "react";
import { translate, type MessageKey } from "../i18n/i18n";
import {
  clampScale,
  fitScale,
  naturalSize,
  openingScroll,
  scaleLabel,
  scrollKeepingCentre,
  wheelScale,
  zoomedIn,
  zoomedOut,
  type Size,
} from "./lightboxScale";
import "./lightbox.css";

/** What the application drives while the lightbox is open: the zoom commands and their keys. */
export interface LightboxHandle {
  zoomIn(): void;
  zoomOut(): void;
  actualSize(): void;
}

export interface FigureLightboxProps {
  /** The drawn diagram's SVG markup, as the diagram pass made it. */
  readonly svg: string;
  readonly onClose: () => void;
  readonly ref?: Ref<LightboxHandle>;
}

const XLINK = "http://www.w3.org/1999/xlink";

/** A pinch gesture as the platform reports it (WebKit's GestureEvent), where it does. */
interface GestureLike extends Event {
  readonly scale?: unknown;
}

/**
 * One diagram enlarged over the whole window, to zoom and pan. Its markup
 * comes only from the diagram pass's own drawings, never from a document.
 */
export function FigureLightbox({ svg, onClose, ref }: FigureLightboxProps) {
  const viewportRef = useRef<HTMLDivElement>(null);
  const stageRef = useRef<HTMLDivElement>(null);
  const natural = useRef<Size>({ width: 0, height: 0 });
  const scaleRef = useRef(1);
  const [scale, setScale] = useState(1);
  const close = useRef(onClose);

  useLayoutEffect(() => {
    close.current = onClose;
  });

  // Built once and reading everything from refs, so the handle, the toolbar
  // and the listeners all share the one set for the component's life.
  const [commands] = useState(() => {
    const zoomTo = (wanted: number) => {
      const viewport = viewportRef.current;
      const figure = stageRef.current?.querySelector("svg");
      if (!viewport || !figure) return;
      const next = clampScale(wanted);
      const size = { width: viewport.clientWidth, height: viewport.clientHeight };
      const scroll = { left: viewport.scrollLeft, top: viewport.scrollTop };
      const target = scrollKeepingCentre(scroll, size, scaleRef.current, next);
      sizeFigure(figure, natural.current, next);
      scaleRef.current = next;
      setScale(next);
      viewport.scrollLeft = target.left;
      viewport.scrollTop = target.top;
    };
    return {
      zoomTo,
      zoomIn: () => zoomTo(zoomedIn(scaleRef.current)),
      zoomOut: () => zoomTo(zoomedOut(scaleRef.current)),
      actualSize: () => zoomTo(1),
      fit: () => {
        const viewport = viewportRef.current;
        if (viewport)
          zoomTo(fitScale({ width: viewport.clientWidth, height: viewport.clientHeight }, natural.current));
      },
      close: () => close.current(),
    };
  });

  useImperativeHandle(
    ref,
    () => ({ zoomIn: commands.zoomIn, zoomOut: commands.zoomOut, actualSize: commands.actualSize }),
    [commands],
  );

  // Before paint, so the diagram never shows at its in-document size first.
  useLayoutEffect(() => {
    const viewport = viewportRef.current;
    const stage = stageRef.current;
    if (!viewport || !stage) return;
    stage.innerHTML = svg;
    // Links in a diagram lead nowhere from here.
    for (const link of stage.querySelectorAll("a")) {
      link.removeAttribute("href");
      link.removeAttributeNS(XLINK, "href");
    }
    const figure = stage.querySelector("svg");
    scaleRef.current = 1;
    setScale(1);
    if (!figure) return;
    natural.current = measureNatural(figure);
    figure.style.maxWidth = "none";
    sizeFigure(figure, natural.current, 1);
    const start = openingScroll(natural.current, {
      width: viewport.clientWidth,
      height: viewport.clientHeight,
    });
    viewport.scrollTop = start.top;
    viewport.scrollLeft = start.left;
  }, [svg]);

  // Ctrl+wheel (and a touchpad pinch, which arrives as one), the platform's
  // gesture events, and Escape before anyone else hears it.
  useEffect(() => {
    const viewport = viewportRef.current;
    if (!viewport) return;
    let pinchStart = 1;
    const onWheel = (event: WheelEvent) => {
      if (!event.ctrlKey && !event.metaKey) return;
      event.preventDefault();
      commands.zoomTo(wheelScale(scaleRef.current, event.deltaY));
    };
    const onGestureStart = (event: Event) => {
      event.preventDefault();
      pinchStart = scaleRef.current;
    };
    const onGestureChange = (event: GestureLike) => {
      event.preventDefault();
      if (typeof event.scale === "number" && event.scale > 0) commands.zoomTo(pinchStart * event.scale);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      event.preventDefault();
      event.stopImmediatePropagation();
      commands.close();
    };
    const win = viewport.ownerDocument.defaultView ?? window;
    viewport.addEventListener("wheel", onWheel, { passive: false });
    viewport.addEventListener("gesturestart", onGestureStart);
    viewport.addEventListener("gesturechange", onGestureChange);
    win.addEventListener("keydown", onKey, true);
    return () => {
      viewport.removeEventListener("wheel", onWheel);
      viewport.removeEventListener("gesturestart", onGestureStart);
      viewport.removeEventListener("gesturechange", onGestureChange);
      win.removeEventListener("keydown", onKey, true);
    };
  }, [commands]);

  const tools: ReadonlyArray<readonly [text: string, key: MessageKey, action: () => void, textual: boolean]> =
    [
      ["−", "lightboxZoomOut", commands.zoomOut, false],
      ["＋", "lightboxZoomIn", commands.zoomIn, false],
      ["100%", "lightboxActualSize", commands.actualSize, true],
      [translate("lightboxFit"), "lightboxFit", commands.fit, true],
      ["✕", "lightboxClose", commands.close, false],
    ];

  return (
    <div className="figure-lightbox" role="dialog" aria-modal="true">
      <div className="figure-lightbox-toolbar">
        <span className="figure-lightbox-scale">{scaleLabel(scale)}</span>
        {tools.map(([text, key, action, textual]) => (
          <button
            key={key}
            type="button"
            className={textual ? "figure-lightbox-tool figure-lightbox-text" : "figure-lightbox-tool"}
            title={translate(key)}
            aria-label={translate(key)}
            onClick={action}
          >
            {text}
          </button>
        ))}
      </div>
      <div
        className="figure-lightbox-viewport"
        ref={viewportRef}
        onClick={(event) => {
          // Nothing in the diagram acts on a click; only the bare background closes.
          event.preventDefault();
          if (event.target === event.currentTarget) commands.close();
        }}
      >
        <div className="figure-lightbox-stage" ref={stageRef} />
      </div>
    </div>
  );
}

function measureNatural(figure: SVGSVGElement): Size {
  const box = figure.viewBox?.baseVal;
  const viewBox = box ? { width: box.width, height: box.height } : null;
  const rect = figure.getBoundingClientRect();
  return naturalSize(viewBox, { width: rect.width, height: rect.height });
}

function sizeFigure(figure: SVGSVGElement, natural: Size, scale: number): void {
  figure.style.width = `${natural.width * scale}px`;
  figure.style.height = `${natural.height * scale}px`;
}
