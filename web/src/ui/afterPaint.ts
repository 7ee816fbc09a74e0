/** Resolves once the next frame has been rendered: what was just shown is on screen. */
export const afterPaint = () =>
  new Promise<void>((resolve) => requestAnimationFrame(() => setTimeout(resolve)));
