// The overview of a record beside the canvas, as the window shows it at the
// right of its picture: whenever the cardiogram the program loaded last is
// a record's strip, the records program draws the record around it (the
// desktop's overview code) into the box page.js lays out beside the canvas,
// as high as the picture. It is drawn again only when another strip is
// loaded or the box changes size, never at the program's frames. Alt+O
// hides and shows it.
"use strict";
window.velmorOverview = function (velmor, panel, relayout) {
  let fromRecord = false;  // the last cardiogram loaded is a record's strip
  let hidden = false;      // Alt+O
  let serial = 0;          // the records program's strip it shows
  let drawn = null;        // "serial width height" of what the panel holds
  let pending = null;
  const aspect = 9 / 8;    // the panel's width to its height: 270 x 240 mm

  function draw() {
    pending = null;
    const r = velmor.records;
    if (!shown() || !r) return;
    const { width, height } = panel;
    const key = `${serial} ${width} ${height}`;
    if (key === drawn || width === 0 || height === 0) return;
    const pixels = r.ccall("RecordsOverview", "number", ["number", "number"], [width, height]);
    if (!pixels) return;
    const context = panel.getContext("2d", { alpha: false });
    context.putImageData(new ImageData(new Uint8ClampedArray(r.HEAPU8.buffer, pixels, width * height * 4).slice(), width, height), 0, 0);
    drawn = key;
  }
  // Drawn after the program's own work of the moment: the strip's load
  // goes on first.
  const drawSoon = () => (pending ??= setTimeout(draw, 0));

  function shown() {
    return fromRecord && !hidden;
  }

  return {
    shown,
    // The share of the width a 4:3 picture as high as the panel takes
    // beside it, where the panel is shown.
    pictureShare: () => (shown() ? 1 / (1 + (3 / 4) * aspect) : 1),
    // The program loaded a cardiogram: a record's strip or not.
    strip(isRecord) {
      fromRecord = isRecord;
      if (isRecord && velmor.records) serial = velmor.records.ccall("RecordsStripSerial", "number", [], []);
      panel.hidden = !shown();
      relayout();
      drawSoon();
    },
    toggle() {
      hidden = !hidden;
      panel.hidden = !shown();
      relayout();
      drawSoon();
    },
    // The box beside a canvas of height device pixels (ratio of them to a
    // CSS pixel): as high as the picture.
    place(height, ratio) {
      const width = Math.floor(height * aspect);
      panel.style.width = `${width / ratio}px`;
      panel.style.height = `${height / ratio}px`;
      if (panel.width !== width || panel.height !== height) {
        panel.width = width;
        panel.height = height;
        drawn = null;
      }
      drawSoon();
    },
  };
};
