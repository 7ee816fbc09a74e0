// The picture exports: the board area rendered on white at twice the screen scale (less when a
// long board would pass the canvas's limits), as PNG, and a PDF page of the picture's size holding
// the board's title, description and the picture. Columns mount their cards a page at a time, so
// the capture first has every column mount all of its cards, and windows them again after.
import { toPng } from "html-to-image";
import { jsPDF } from "jspdf";
import type { Board } from "../../../store";
import { useWholeBoard } from "./wholeBoard";

export const EXPORT_AREA_ID = "kanban-board-export";

/** The largest canvas side and area drawn (browsers refuse or blank larger ones). */
const MAX_SIDE = 16_384;
const MAX_AREA = 8_192 * 8_192;

/**
 * The styles a board's look depends on. The picture inlines each element's computed styles: all
 * of them (some 350 per element) take gigabytes for a board of thousands of cards.
 */
const SIDES = ["top", "right", "bottom", "left"];
const CORNERS = ["top-left", "top-right", "bottom-right", "bottom-left"];
const PICTURE_STYLES = [
  ...["display", "position", "box-sizing", "visibility", "opacity", "z-index", "vertical-align"],
  ...["width", "height", "min-width", "min-height", "max-width", "max-height", ...SIDES],
  ...SIDES.flatMap((side) => [`margin-${side}`, `padding-${side}`]),
  ...SIDES.flatMap((side) => ["width", "style", "color"].map((p) => `border-${side}-${p}`)),
  ...CORNERS.map((corner) => `border-${corner}-radius`),
  ...["overflow-x", "overflow-y", "background-color", "background-image", "color", "box-shadow"],
  ...["flex-direction", "flex-wrap", "flex-grow", "flex-shrink", "flex-basis", "order"],
  ...["align-items", "align-content", "align-self", "justify-content", "justify-items"],
  ...["row-gap", "column-gap", "grid-template-columns", "grid-template-rows", "grid-auto-flow"],
  ...["grid-column-start", "grid-column-end", "grid-row-start", "grid-row-end"],
  ...["font-family", "font-size", "font-weight", "font-style", "line-height", "letter-spacing"],
  ...["text-align", "text-decoration-line", "text-overflow", "text-transform", "white-space"],
  ...["word-break", "overflow-wrap", "-webkit-line-clamp", "-webkit-box-orient"],
  ...["transform", "transform-origin", "fill", "stroke", "stroke-width", "stroke-linecap"],
  "stroke-linejoin",
];

export interface Picture {
  dataUrl: string;
  width: number;
  height: number;
}

const nextFrame = () => new Promise((resolve) => requestAnimationFrame(resolve));

/** Runs `capture` on the board area once every card of every column is mounted and laid out. */
async function withWholeBoard<T>(capture: (area: HTMLElement) => Promise<T>): Promise<T> {
  const area = document.getElementById(EXPORT_AREA_ID);
  if (!area) throw new Error("board area not shown");
  useWholeBoard.setState({ whole: true });
  try {
    const columns = () => [...area.querySelectorAll('[data-testid="kanban-column"]')];
    while (!columns().every((column) => column.getAttribute("data-all-shown") === "true")) {
      await nextFrame();
    }
    await nextFrame();
    return await capture(area);
  } finally {
    useWholeBoard.setState({ whole: false });
  }
}

/** The scale of a picture of `width` × `height` CSS pixels: twice the screen's, within limits. */
export function pictureScale(width: number, height: number, screenScale: number): number {
  return Math.min(
    2 * screenScale,
    MAX_SIDE / Math.max(width, height, 1),
    Math.sqrt(MAX_AREA / Math.max(width * height, 1)),
  );
}

export function renderBoardArea(): Promise<Picture> {
  return withWholeBoard(async (area) => {
    const pixelRatio = pictureScale(
      area.offsetWidth,
      area.offsetHeight,
      window.devicePixelRatio || 1,
    );
    const dataUrl = await toPng(area, {
      pixelRatio,
      backgroundColor: "#ffffff",
      cacheBust: true,
      includeStyleProperties: PICTURE_STYLES,
    });
    return {
      dataUrl,
      width: Math.round(area.offsetWidth * pixelRatio),
      height: Math.round(area.offsetHeight * pixelRatio),
    };
  });
}

export const pngBlob = async (picture: Picture) => (await fetch(picture.dataUrl)).blob();

export function boardPdf(board: Board, picture: Picture): Blob {
  const { width, height } = picture;
  const pdf = new jsPDF({
    orientation: width > height ? "landscape" : "portrait",
    unit: "px",
    format: [width, height],
    hotfixes: ["px_scaling"],
  });
  pdf.setFontSize(20);
  pdf.text(board.title, 20, 30);
  if (board.description) {
    pdf.setFontSize(12);
    pdf.text(board.description, 20, 50);
  }
  pdf.addImage(picture.dataUrl, "PNG", 0, 0, width, height);
  return pdf.output("blob");
}
