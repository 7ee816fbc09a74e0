// The picture exports: the board area rendered at twice the screen scale on white, as PNG, and a
// PDF page of the picture's size holding the board's title, description and the picture.
import { toPng } from "html-to-image";
import { jsPDF } from "jspdf";
import type { Board } from "../../../store";

export const EXPORT_AREA_ID = "kanban-board-export";

export interface Picture {
  dataUrl: string;
  width: number;
  height: number;
}

export async function renderBoardArea(): Promise<Picture> {
  const area = document.getElementById(EXPORT_AREA_ID);
  if (!area) throw new Error("board area not shown");
  const pixelRatio = 2 * (window.devicePixelRatio || 1);
  const dataUrl = await toPng(area, { pixelRatio, backgroundColor: "#ffffff", cacheBust: true });
  return {
    dataUrl,
    width: Math.round(area.offsetWidth * pixelRatio),
    height: Math.round(area.offsetHeight * pixelRatio),
  };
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
