// The page around the workstation: the state the program's browser calls
// use (Module.velmor), keys, the canvas's size on the page, adding
// cardiograms, and the downloads of what the program writes.
"use strict";
(function () {
  const samplesDir = "/C/SAMPLES";
  const homeDir = "/C/VELMOR";
  const largestCardiogram = 1 << 20;  // a cardiogram file is about 1.5 kB
  const canvas = document.getElementById("screen");
  const area = document.getElementById("screen-area");
  const status = document.getElementById("status");
  const fileInput = document.getElementById("add-files");
  // What the program and the page share. Tests and benchmarks read it too:
  // when the first picture was shown, and when the program asked for a key.
  const velmor = {
    canvas,
    keys: [],
    wake: null,
    ready: false,
    ended: null,
    pictures: 0,
    firstPictureAt: 0,
    keyTests: [],
    // Whether a key came since the program last waited (it writes files only then).
    keysTaken: true,
    // The canvas's size on the screen in device pixels: the program scales
    // its picture to it, so that the browser shows it one to one.
    target: { width: 0, height: 0 },
    pictureShown() {
      if (this.pictures++ === 0) this.firstPictureAt = performance.now();
    },
    noteKeyTest() {
      this.keyTests.push(performance.now());
      if (this.keyTests.length > 4096) this.keyTests.splice(0, 2048);
    },
    consoleLine(line) {
      document.getElementById("console").textContent += line + "\n";
      console.log(line);
    },
    // A PNG file with its pixels' size on paper: a pHYs chunk in pixels per
    // metre, put right after the header chunk.
    withResolution(png, dpiX, dpiY) {
      const perMetre = (dpi) => Math.round((dpi * 10000) / 254);
      const chunk = new Uint8Array(21);
      const view = new DataView(chunk.buffer);
      view.setUint32(0, 9);
      chunk.set([0x70, 0x48, 0x59, 0x73], 4);  // "pHYs"
      view.setUint32(8, perMetre(dpiX));
      view.setUint32(12, perMetre(dpiY));
      chunk[16] = 1;  // the unit is the metre
      view.setUint32(17, crc32(chunk.subarray(4, 17)));
      const headerEnd = 8 + 25;  // the signature, then IHDR's 13 bytes in their chunk
      const out = new Uint8Array(png.length + chunk.length);
      out.set(png.subarray(0, headerEnd));
      out.set(chunk, headerEnd);
      out.set(png.subarray(headerEnd), headerEnd + chunk.length);
      return out;
    },
    programWaits() {
      listDownloads();
    },
    // The readout under the canvas; its sentences, newest last, and the text
    // screen's rows for screen readers.
    readout(line) {
      document.getElementById("readout").textContent = line;
    },
    say(text, language) {
      const spoken = document.getElementById("spoken");
      const p = document.createElement("p");
      p.lang = language;
      p.textContent = text;
      spoken.append(p);
      while (spoken.childElementCount > 20) spoken.firstElementChild.remove();
    },
    screenRows(text) {
      const list = document.getElementById("screen-rows");
      list.replaceChildren(...text.split("\n").filter((row) => row).map((row) => {
        const item = document.createElement("li");
        item.textContent = row;
        return item;
      }));
    },
    // The records program (records.js), loaded when the first record is
    // added; null until then.
    records: null,
    // The text the records program answers a call about a path with.
    recordsText(call, path) {
      return this.records.answerText(call, path);
    },
    // The program loaded a cardiogram: a record's strip, whose overview
    // stands beside the canvas, or not (overview.js).
    recordStrip(isRecord) {
      this.overview.strip(isRecord);
    },
    // The PDF report's bytes from its facts (web_pdf.cpp): laid out by the
    // records program (with the page of the record's leads, withLeads, from
    // the strip it gave last), written with pdf-lib.
    makePdf(facts, withLeads) {
      return Promise.all([recordsProgram(), pdfWriter()]).then(([records, { fonts, engine }]) => {
        const at = records._malloc(facts.length);
        records.HEAPU8.set(facts, at);
        const length = records.ccall("RecordsReport", "number", ["number", "number", "number"],
          [at, facts.length, withLeads ? 1 : 0]);
        records._free(at);
        if (length < 0) throw new Error("the records program could not read the report's facts");
        const { commands, info } = JSON.parse(records.UTF8ToString(records.ccall("RecordsReportText", "number", [], []), length));
        return writePdf(commands, info, fonts, engine);
      });
    },
    programEnded(code) {
      this.ended = code;
      listDownloads();
      status.textContent = `The program has ended (exit code ${code}). Reload the page to start again.`;
    },
  };
  window.velmor = velmor;
  velmor.overview = window.velmorOverview(velmor, document.getElementById("overview"), () => fit());

  function crc32(bytes) {
    let crc = ~0;
    for (const b of bytes) {
      crc ^= b;
      for (let k = 0; k < 8; ++k) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
    }
    return ~crc >>> 0;
  }

  window.Module = {
    velmor,
    print: (line) => console.log(line),
    printErr: (line) => console.warn(line),
    // The program could not be loaded or stopped by a fault of its own (a
    // page opened from a file, not served, cannot load it).
    onAbort(what) {
      velmor.ended = -1;
      status.textContent = `The program stopped: ${what}`;
    },
    // The program compiled as it arrived (index.html began it): only its
    // instance is made here. A server that does not send .wasm as
    // application/wasm gets the bytes compiled as a whole.
    instantiateWasm(imports, done) {
      window.velmorProgram
        .catch(() => fetch("velmor.wasm", { credentials: "same-origin" })
          .then((r) => (r.ok ? r.arrayBuffer() : Promise.reject(new Error(`velmor.wasm: ${r.status} ${r.statusText}`))))
          .then((bytes) => WebAssembly.compile(bytes)))
        .then((program) => {
          performance.mark("velmor: instantiating");
          return WebAssembly.instantiate(program, imports);
        })
        .then((instance) => done(instance), (e) => Module.onAbort(String(e)));
      return {};
    },
    // Marks on the page's timeline (the benchmark reads them): the program
    // compiled and velmor.js run (its instance being made), then its start;
    // firstPictureAt is the first picture.
    onRuntimeInitialized() {
      performance.mark("velmor: started");
      velmor.ready = true;
      fileInput.disabled = false;
    },
  };

  // The largest 4:3 picture that fits, as a monitor shows both the 640 x 400
  // text screen and the 640 x 480 graphics screen, in whole device pixels;
  // the program is told the size and draws the picture scaled to it. A
  // record's overview, where it is shown, takes a 9:8 box beside it, as
  // high as the picture, and the two fit together.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const share = velmor.overview.pictureShare();
    const width = Math.floor(Math.min(area.clientWidth * share, (area.clientHeight * 4) / 3) * ratio);
    const height = Math.floor((width * 3) / 4);
    canvas.style.width = `${width / ratio}px`;
    canvas.style.height = `${height / ratio}px`;
    if (velmor.overview.shown()) velmor.overview.place(height, ratio);
    if (width === velmor.target.width && height === velmor.target.height) return;
    velmor.target = { width, height };
    if (velmor.wake) velmor.wake();
  }
  // Observing calls fit at the first frame, after the first layout: calling
  // it now would lay the page out before the program has started. A move to
  // a screen of another pixel density changes the size too.
  new ResizeObserver(fit).observe(area);
  const watchDensity = () =>
    matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`).addEventListener("change", () => {
      fit();
      watchDensity();
    }, { once: true });
  watchDensity();

  // Alt+R shows and hides the readout under the picture, as in the window;
  // it types nothing.
  const readoutLine = document.getElementById("readout");
  function toggleReadout() {
    readoutLine.hidden = !readoutLine.hidden;
  }

  function fullScreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else area.requestFullscreen().catch(() => {});
  }

  const modifierKeys = new Set(["Shift", "Control", "Alt", "AltGraph", "Meta", "CapsLock", "NumLock", "ScrollLock"]);
  document.addEventListener("keydown", (e) => {
    // Keys on the page's own controls stay theirs.
    if (e.target instanceof Element && e.target.closest("#panel")) return;
    // After the run, and for the browser's own keys, the browser has them.
    if (velmor.ended !== null || e.isComposing || modifierKeys.has(e.key) || e.key === "F11" || e.key === "F12") return;
    e.preventDefault();
    if (e.key === "Enter" && e.altKey) {
      if (!e.repeat) fullScreen();
      return;
    }
    if (e.code === "KeyR" && e.altKey && !e.ctrlKey && !e.metaKey) {
      if (!e.repeat) toggleReadout();
      return;
    }
    // Alt+O shows and hides a record's overview beside the picture, as in
    // the window; it types nothing.
    if (e.code === "KeyO" && e.altKey && !e.ctrlKey && !e.metaKey) {
      if (!e.repeat) velmor.overview.toggle();
      return;
    }
    velmor.keysTaken = true;
    velmor.keys.push({ code: e.code, key: e.key, ctrl: e.ctrlKey, alt: e.altKey, meta: e.metaKey });
    if (velmor.wake) velmor.wake();
  });
  canvas.addEventListener("pointerdown", () => canvas.focus());
  // Keys reach the document whatever has the focus; the canvas takes it at
  // the first frame, where the page is laid out anyway.
  requestAnimationFrame(() => canvas.focus());

  // Adding cardiograms and records: each file goes into C:\SAMPLES under its
  // own name (a file of that name is replaced). A .car file is listed as it
  // is; a record (a WFDB .hea header, EDF, BDF, GDF, SCP-ECG, HL7 aECG, DICOM) shows in the
  // chooser as a folder of strips. A record's other files are taken with it: a WFDB
  // header's signal files and every file that shares its record's name
  // (100.dat, 100.atr beside 100.hea).
  const recordNames = /\.(hea|edf|bdf|gdf|scp|xml|dcm)$/i;
  const largestRecordFile = 512 << 20;
  const safeName = (name) => name && name !== "." && name !== ".." && !/[\/\\\0]/.test(name);
  const recordOf = (name) => name.replace(/\..*$/, "");
  // The files a WFDB header names: the first field of each signal line.
  function signalFiles(header) {
    const lines = header.split(/\r?\n/).map((l) => l.replace(/#.*/, "").trim()).filter((l) => l);
    return lines.slice(1).map((l) => l.split(/\s+/)[0]);
  }
  // The records program: its script is fetched and started once, when the
  // first record is added, so that the workstation's own program starts
  // without it.
  let recordsLoading = null;
  const loadScript = (src) =>
    new Promise((resolve, reject) => {
      const script = document.createElement("script");
      script.src = src;
      script.onload = resolve;
      script.onerror = () => reject(new Error(`${src}, which the page loads when it is first needed, could not be loaded`));
      document.head.append(script);
    });
  function recordsProgram() {
    // The DICOM parser and its inflater, npm packages the records program
    // calls, come before it.
    recordsLoading ??= loadScript("dicomParser.min.js")
      .then(() => loadScript("pako_inflate.min.js"))
      .then(() => loadScript("records.js"))
      // Its weighing of long records off the page's thread; without it a
      // record is weighed when first opened.
      .then(() => loadScript("record_weighing.js").catch(() => {}))
      .then(() => window.VelmorRecords())
      .then((records) => {
        for (const dir of ["/C", samplesDir]) if (!records.FS.analyzePath(dir).exists) records.FS.mkdir(dir);
        velmor.records = records;
        return records;
      });
    recordsLoading.catch(() => (recordsLoading = null));
    return recordsLoading;
  }

  // pdf-lib and its font engine, and the fonts the report embeds (their
  // bytes, each PDF takes the subset it uses): fetched once, when the first
  // PDF is made.
  let pdfLoading = null;
  function pdfWriter() {
    const fontBytes = (name) => fetch(name, { credentials: "same-origin" })
      .then((r) => (r.ok ? r.arrayBuffer() : Promise.reject(new Error(`${name}: ${r.status} ${r.statusText}`))));
    pdfLoading ??= loadScript("pdf-lib.min.js")
      .then(() => loadScript("fontkit.umd.min.js"))
      .then(() => Promise.all([fontBytes("DejaVuSans.ttf"), fontBytes("DejaVuSans-Bold.ttf")]))
      .then((files) => {
        // Each font file is read once: every PDF subsets the same font.
        const fonts = files.map((file) => new Uint8Array(file));
        const read = new Map(fonts.map((bytes) => [bytes, window.fontkit.create(bytes)]));
        const engine = { create: (bytes) => read.get(bytes) || window.fontkit.create(bytes) };
        return { fonts, engine };
      });
    pdfLoading.catch(() => (pdfLoading = null));
    return pdfLoading;
  }

  // Replays the layout's commands (millimetres from the page's top left
  // corner) on PDF pages (points from the bottom left).
  async function writePdf(commands, info, fontFiles, engine) {
    const lib = window.PDFLib;
    const doc = await lib.PDFDocument.create({ updateMetadata: false });
    doc.registerFontkit(engine);
    // Glyphs as they stand, no ligatures nor kerning: the widths the layout
    // measured with.
    const features = { liga: false, clig: false, calt: false, kern: false };
    const fonts = [];
    for (const bytes of fontFiles) fonts.push(await doc.embedFont(bytes, { subset: true, features }));
    const k = 72 / 25.4;
    let page = null, height = 0;
    const x = (mm) => mm * k, y = (mm) => height - mm * k;
    const ops = (...list) => page.pushOperators(...list);
    // The drawing's state holds from page to page, as a cairo context's
    // does; each PDF page starts from the default, and is given it.
    const state = { colour: [0, 0, 0], width: 2, dash: 0, join: 0 }, saved = [];
    const set = {
      colour: (c) => ops(lib.setStrokingRgbColor(...c), lib.setFillingRgbColor(...c)),
      width: (mm) => ops(lib.setLineWidth(x(mm))),
      dash: (mm) => ops(lib.setDashPattern(mm > 0 ? [x(mm)] : [], 0)),
      join: (round) => ops(lib.setLineJoin(round ? lib.LineJoinStyle.Round : lib.LineJoinStyle.Miter)),
    };
    const change = (what, value) => {
      state[what] = value;
      set[what](value);
    };
    for (const c of commands) {
      switch (c[0]) {
        case "page":
          height = c[2] * k;
          page = doc.addPage([x(c[1]), height]);
          for (const what of Object.keys(set)) set[what](state[what]);
          break;
        case "colour": change("colour", c.slice(1, 4)); break;
        case "width": change("width", c[1]); break;
        case "dash": change("dash", c[1]); break;
        case "join": change("join", c[1]); break;
        case "move": ops(lib.moveTo(x(c[1]), y(c[2]))); break;
        case "line": ops(lib.lineTo(x(c[1]), y(c[2]))); break;
        case "curve": ops(lib.appendBezierCurve(x(c[1]), y(c[2]), x(c[3]), y(c[4]), x(c[5]), y(c[6]))); break;
        case "close": ops(lib.closePath()); break;
        case "stroke": ops(lib.stroke()); break;
        case "fill": ops(lib.fill()); break;
        case "clip": ops(lib.clip(), lib.endPath()); break;
        case "save":
          saved.push({ ...state });
          ops(lib.pushGraphicsState());
          break;
        case "restore":
          Object.assign(state, saved.pop());
          ops(lib.popGraphicsState());
          break;
        case "text": page.drawText(c[5], { x: x(c[1]), y: y(c[2]), size: c[3], font: fonts[c[4] ? 1 : 0], color: lib.rgb(...state.colour) }); break;
        default: throw new Error(`the report's layout drew "${c[0]}", which the page cannot`);
      }
    }
    doc.setTitle(info.title);
    doc.setAuthor(info.author);
    doc.setCreator(info.creator);
    doc.setProducer(`${info.creator} (pdf-lib)`);
    const [date, time] = info.created.split("T");
    const [yy, mo, dd] = date.split("-").map(Number), [hh, mi, ss] = time.split(":").map(Number);
    doc.setCreationDate(new Date(yy, mo - 1, dd, hh, mi, ss));
    // The keywords as a plain string, not one of UTF-16 bytes, and outside
    // compressed object streams: a report's PDF is known by them as it
    // stands in the file.
    doc.getInfoDict().set(lib.PDFName.of("Keywords"), lib.PDFString.of(info.keywords));
    return doc.save({ useObjectStreams: false });
  }

  // The records that files just added bring or complete, weighed in a
  // worker before the workstation sees them (record_weighing.js), with the
  // other files of C:\SAMPLES they are read with; resolves to what is to be
  // said of them. Tests set velmor.slowReading (ms) to make a reading slow.
  function weighRecords(batch, belonging) {
    const records = velmor.records;
    if (!window.velmorWeighRecords || !records) return Promise.resolve([]);
    const stems = new Set(batch.map((f) => recordOf(f.name)));
    const inBatch = new Set(batch.map((f) => f.name));
    const names = records.FS.readdir(samplesDir).filter((n) => n !== "." && n !== "..");
    const weigh = names.filter((n) => recordNames.test(n) && stems.has(recordOf(n)));
    if (!weigh.length) return Promise.resolve([]);
    const files = batch.map((f) => ({ name: f.name, blob: f.file }));
    for (const n of names)
      if (!inBatch.has(n) && (stems.has(recordOf(n)) || belonging.has(n)))
        files.push({ name: n, blob: new Blob([records.FS.readFile(`${samplesDir}/${n}`)]) });
    return window.velmorWeighRecords(records, files, weigh, (line) => (status.textContent = line), velmor.slowReading);
  }

  async function addFiles(files) {
    if (!velmor.ready) return;
    const said = [];
    // What the records among these files and those in C:\SAMPLES bring with them.
    const belonging = new Set();
    const records = new Set();
    const noteHeader = (name, text) => {
      records.add(recordOf(name));
      for (const f of signalFiles(text)) belonging.add(f);
    };
    for (const name of Module.FS.readdir(samplesDir))
      if (/\.hea$/i.test(name)) noteHeader(name, new TextDecoder().decode(Module.FS.readFile(`${samplesDir}/${name}`).subarray(0, 1 << 16)));
    for (const file of files) {
      if (recordNames.test(file.name)) records.add(recordOf(file.name));
      if (/\.hea$/i.test(file.name) && file.size <= 1 << 20) noteHeader(file.name, await file.text());
    }
    const added = [];
    const recordFiles = [];  // { name, data, file } of the records' files added
    for (const file of files) {
      const name = file.name;
      const cardiogram = /\.car$/i.test(name);
      const ofRecord = recordNames.test(name) || belonging.has(name) || records.has(recordOf(name));
      if (!safeName(name)) {
        said.push(`${name}: not a name for C:\\SAMPLES`);
      } else if (!cardiogram && !ofRecord) {
        said.push(`${name}: not a .car file nor a record's file`);
      } else if (file.size > (cardiogram ? largestCardiogram : largestRecordFile)) {
        said.push(`${name}: too large for ${cardiogram ? "a cardiogram" : "the page"}`);
      } else {
        const data = new Uint8Array(await file.arrayBuffer());
        // A record's files go to the records program too, which is loaded
        // with the first of them; both programs' files hold the same bytes.
        const loaded = !ofRecord || (await recordsProgram().catch((err) => {
          said.push(`${name}: ${err.message}`);
          return null;
        }));
        if (!loaded) continue;
        // Both programs' files hold the same bytes; a record's files reach
        // the workstation once its records are weighed, below.
        if (velmor.records) velmor.records.FS.writeFile(`${samplesDir}/${name}`, data, { canOwn: true });
        if (ofRecord) recordFiles.push({ name, data, file });
        else Module.FS.writeFile(`${samplesDir}/${name}`, data, { canOwn: true });
        added.push(name);
      }
    }
    renewRecords(added);
    if (recordFiles.length) said.push(...(await weighRecords(recordFiles, belonging)));
    for (const { name, data } of recordFiles) Module.FS.writeFile(`${samplesDir}/${name}`, data, { canOwn: true });
    if (added.length) said.unshift(`${added.join(", ")} added to C:\\SAMPLES`);
    status.textContent = said.join("; ");
    canvas.focus();
  }
  // A WFDB record whose other files (100.atr beside 100.hea) came after its
  // header: the header is marked as changed in the records program, which
  // then reads the record anew, with its beat labels. The program sees
  // whole seconds of a file's time, so the time moves on by one at least.
  function renewRecords(added) {
    const fs = velmor.records && velmor.records.FS;
    if (!fs) return;
    for (const header of fs.readdir(samplesDir).filter((n) => /\.hea$/i.test(n))) {
      if (added.includes(header) || !added.some((name) => recordOf(name) === recordOf(header))) continue;
      const path = `${samplesDir}/${header}`;
      const later = Math.max(Date.now(), (Math.floor(fs.stat(path).mtime.getTime() / 1000) + 1) * 1000);
      fs.utime(path, later, later);
    }
  }

  fileInput.addEventListener("change", () => {
    addFiles([...fileInput.files]).finally(() => (fileInput.value = ""));
  });

  const hasFiles = (e) => e.dataTransfer && [...e.dataTransfer.types].includes("Files");
  const dropHint = document.getElementById("drop-hint");
  function dropping(on) {
    area.classList.toggle("dropping", on);
    dropHint.hidden = !on;
  }
  document.addEventListener("dragover", (e) => {
    if (!hasFiles(e)) return;
    e.preventDefault();
    e.dataTransfer.dropEffect = "copy";
    dropping(true);
  });
  document.addEventListener("dragleave", (e) => {
    if (e.relatedTarget === null) dropping(false);
  });
  document.addEventListener("drop", (e) => {
    if (!hasFiles(e)) return;
    e.preventDefault();
    dropping(false);
    addFiles([...e.dataTransfer.files]);
  });

  // Downloads: every file in the program's own directory (reports, printer
  // spool files and their pictures), offered and renewed whenever the
  // program has stopped to wait for a key, and when it ends: it writes them
  // only between keys, and the page looks at nothing while it waits.
  const offered = new Map();  // name -> { stamp, item, link }
  function listDownloads() {
    let names;
    try {
      names = Module.FS.readdir(homeDir).filter((n) => n !== "." && n !== "..");
    } catch (err) {
      return;
    }
    const list = document.getElementById("download-list");
    const present = new Set();
    for (const name of names) {
      const path = `${homeDir}/${name}`;
      const st = Module.FS.stat(path);
      if (!Module.FS.isFile(st.mode)) continue;
      present.add(name);
      const stamp = `${st.mtime.getTime()}/${st.size}`;
      let entry = offered.get(name);
      if (entry && entry.stamp === stamp) continue;
      if (!entry) {
        const item = document.createElement("li");
        const link = document.createElement("a");
        link.download = name;
        link.textContent = name;
        link.addEventListener("click", () => setTimeout(() => canvas.focus(), 0));
        item.append(link, document.createElement("span"));
        list.prepend(item);
        entry = { item, link };
        offered.set(name, entry);
      }
      entry.stamp = stamp;
      if (entry.link.href) URL.revokeObjectURL(entry.link.href);
      entry.link.href = URL.createObjectURL(new Blob([Module.FS.readFile(path)], { type: "application/octet-stream" }));
      entry.item.lastChild.textContent = ` (${st.size} bytes, ${st.mtime.toLocaleTimeString()})`;
    }
    for (const [name, entry] of offered) {
      if (present.has(name)) continue;
      URL.revokeObjectURL(entry.link.href);
      entry.item.remove();
      offered.delete(name);
    }
    document.getElementById("no-downloads").hidden = offered.size > 0;
  }
})();
