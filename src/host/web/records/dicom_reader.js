// The records program's DICOM parser (its --pre-js): dicom-parser reads the
// data set (pako inflates a deflated one, counted against the bound the
// program gives), and the program asks for one element at a time
// (dicom_page_module.cpp). Values are given as the desktop's DCMTK gives
// them: texts as their bytes, made UTF-8 from the data set's character set
// once the program asks for it; numbers; samples as 16-bit words.
// dicomParser and pako are the page's globals (scripts loaded before this
// program's; in Node.js a preload sets them).
Module.velmorDicom = (() => {
  let items = [null];
  let byKey = new Map();
  let file = null;  // { bigEndian, implicit, decode }
  const tooFar = new Error("inflates too far");
  // Texts whose VR DICOM's character sets apply to (PN, LO, SH, ST, LT, UT,
  // UC); in an implicit VR file, the elements read here that are such texts.
  const textVrs = new Set(["PN", "LO", "SH", "ST", "LT", "UT", "UC"]);
  const implicitTexts = new Set(["x00100010", "x00100020", "x00080050", "x00081050", "x00081070", "x00080104",
    "x00080100", "x00080102", "x003a0203", "x003a0020"]);
  const sequences = new Set(["x54000100", "x003a0200", "x003a0208", "x003a0211", "x0040b020", "x0040a043",
    "x0040a168"]);
  // The unsigned numbers read here with more than one value, by their VR.
  const implicitUnsigneds = { x0040a132: "UL", x0040a0b0: "US" };
  const key = (g, e) => "x" + g.toString(16).padStart(4, "0") + e.toString(16).padStart(4, "0");
  const cString = (ptr) => {
    let end = ptr;
    while (HEAPU8[end]) ++end;
    return new TextDecoder().decode(HEAPU8.slice(ptr, end));
  };
  // Bytes into the caller's buffer, if they fit; their length.
  const put = (bytes, ptr, size) => {
    if (bytes.length <= size) HEAPU8.set(bytes, ptr);
    return bytes.length;
  };
  const latin1 = (bytes) => String.fromCharCode(...bytes);
  // ISO 8859-9 is Latin-1 but for six letters (the browser's decoder of that
  // name is Windows-1254's, which differs in 0x80-0x9f).
  const turkish = { 0xd0: 0x11e, 0xdd: 0x130, 0xde: 0x15e, 0xf0: 0x11f, 0xfd: 0x131, 0xfe: 0x15f };
  const decoders = {
    "ISO_IR 100": (b) => Array.from(b, (c) => String.fromCharCode(c)).join(""),
    "ISO_IR 148": (b) => Array.from(b, (c) => String.fromCharCode(turkish[c] || c)).join(""),
    "ISO_IR 101": "iso-8859-2", "ISO_IR 109": "iso-8859-3", "ISO_IR 110": "iso-8859-4", "ISO_IR 144": "iso-8859-5",
    "ISO_IR 127": "iso-8859-6", "ISO_IR 126": "iso-8859-7", "ISO_IR 138": "iso-8859-8", "ISO_IR 203": "iso-8859-15",
    "ISO_IR 166": "windows-874", "ISO_IR 13": "shift_jis", "GB18030": "gb18030", "GBK": "gbk",
  };
  // The decoder of a data set's Specific Character Set; null where its bytes
  // stay as they are (ASCII, UTF-8 already, or a set not converted here).
  function decoderOf(ds) {
    const el = ds.elements.x00080005;
    if (!el) return null;
    const first = latin1(ds.byteArray.subarray(el.dataOffset, el.dataOffset + el.length)).split("\\")[0].trim();
    const name = decoders[first.replace(/^ISO 2022 IR /, "ISO_IR ")];
    if (!name) return null;
    if (typeof name === "function") return name;
    try {
      const d = new TextDecoder(name);
      return (b) => d.decode(b);
    } catch (e) {
      return null;
    }
  }
  const element = (item, g, e) => {
    const ds = items[item];
    return ds ? [ds, ds.elements[key(g, e)]] : [null, undefined];
  };
  const bytesOf = (ds, el) => ds.byteArray.subarray(el.dataOffset, el.dataOffset + el.length);
  function inflater(bound) {
    return (byteArray, position) => {
      const chunks = [];
      let total = 0;
      const inflate = new pako.Inflate({ raw: true });
      inflate.onData = (chunk) => {
        total += chunk.length;
        if (total > bound) throw tooFar;
        chunks.push(chunk.slice());
      };
      inflate.push(byteArray.subarray(position), true);
      if (inflate.err) throw new Error(`its deflated data set cannot be inflated (${inflate.msg})`);
      const whole = new Uint8Array(position + total);
      whole.set(byteArray.subarray(0, position));
      let at = position;
      for (const c of chunks) {
        whole.set(c, at);
        at += c.length;
      }
      return whole;
    };
  }
  // An element whose length runs past the file's end: the parser warns and
  // goes on; the file is damaged, and refused as DCMTK refuses it.
  function cut(ds) {
    for (const k of Object.keys(ds.elements)) {
      const el = ds.elements[k];
      if (el.items) {
        for (const it of el.items) if (it.dataSet && cut(it.dataSet)) return cut(it.dataSet);
      } else if (el.dataOffset + el.length > ds.byteArray.length) {
        return `(${k.slice(1, 5)},${k.slice(5)})`;
      }
    }
    return null;
  }
  // The parser's words, but for a file that ends inside an element, which
  // is said in the desktop's (DCMTK's) words.
  const messageOf = (e) => {
    const inner = e && e.exception !== undefined ? e.exception : e;
    const text = String(inner && inner.message ? inner.message : inner);
    return /maxP ?osition|past (the )?end|end of buffer|buffer overread/i.test(text)
      ? "I/O suspension or premature end of stream"
      : text;
  };
  return {
    claims(pathPtr, out, size) {
      try {
        const stream = FS.open(cString(pathPtr), "r");
        const head = new Uint8Array(64 << 10);
        const n = FS.read(stream, head, 0, head.length, 0);
        FS.close(stream);
        const meta = dicomParser.readPart10Header(head.subarray(0, n));
        const el = meta.elements.x00020002;
        if (!el) return -1;
        return put(meta.byteArray.subarray(el.dataOffset, el.dataOffset + el.length), out, size);
      } catch (e) {
        return -1;
      }
    },
    // 1 (the data set's handle), -1 inflated beyond bound, or 0 with the
    // parser's message in out.
    parse(pathPtr, bound, out, size) {
      this.release();
      let ds;
      try {
        const bytes = FS.readFile(cString(pathPtr));
        ds = dicomParser.parseDicom(bytes, {
          inflater: inflater(bound),
          vrCallback: (tag) => (sequences.has(tag) ? "SQ" : undefined),
        });
        const damaged = cut(ds);
        if (damaged) throw new Error(`element ${damaged} runs past the end of the file`);
      } catch (e) {
        if (e === tooFar || (e && e.exception === tooFar)) return -1;
        const text = new TextEncoder().encode(messageOf(e)).subarray(0, size - 1);
        HEAPU8.set(text, out);
        HEAPU8[out + text.length] = 0;
        return 0;
      }
      const ts = ds.string("x00020010") || "";
      file = { bigEndian: ts === "1.2.840.10008.1.2.2", decode: null };
      items = [null, ds];
      return 1;
    },
    textsUtf8() {
      if (file && items[1]) file.decode = decoderOf(items[1]);
    },
    text(item, g, e, out, size) {
      const [ds, el] = element(item, g, e);
      if (!el || el.items) return -1;
      let bytes = bytesOf(ds, el);
      const isText = el.vr ? textVrs.has(el.vr) : implicitTexts.has(key(g, e));
      if (file.decode && isText) bytes = new TextEncoder().encode(file.decode(bytes));
      return put(bytes, out, size);
    },
    // kind 0: the first value of a decimal string (or FD, FL); 1: US; 2: UL.
    number(item, g, e, kind, out) {
      const [ds, el] = element(item, g, e);
      if (!el || el.items || el.length === 0) return 0;
      const little = !file.bigEndian;
      const view = new DataView(ds.byteArray.buffer, ds.byteArray.byteOffset + el.dataOffset, el.length);
      let v;
      if (kind === 0) {
        if (el.vr === "FD" && el.length >= 8) v = view.getFloat64(0, little);
        else if (el.vr === "FL" && el.length >= 4) v = view.getFloat32(0, little);
        else {
          const m = /^\s*([+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?)/.exec(latin1(bytesOf(ds, el)).split("\\")[0]);
          if (!m) return 0;
          v = Number(m[1]);
        }
      } else if (kind === 1) {
        if ((el.vr && !["US", "OW", "ox", "xs"].includes(el.vr)) || el.length < 2) return 0;
        v = view.getUint16(0, little);
      } else {
        if ((el.vr && el.vr !== "UL") || el.length < 4) return 0;
        v = view.getUint32(0, little);
      }
      HEAPF64[out >> 3] = v;
      return 1;
    },
    // Every value of a US or UL element into out (room for count), their
    // number answered; -1 when there is no such element.
    unsigneds(item, g, e, out, count) {
      const [ds, el] = element(item, g, e);
      if (!el || el.items) return -1;
      const vr = el.vr || implicitUnsigneds[key(g, e)];
      const size = vr === "UL" ? 4 : vr === "US" ? 2 : 0;
      if (!size || el.dataOffset + el.length > ds.byteArray.length) return -1;
      const n = Math.floor(el.length / size);
      const view = new DataView(ds.byteArray.buffer, ds.byteArray.byteOffset + el.dataOffset, el.length);
      for (let i = 0; i < n && i < count; ++i)
        HEAPU32[(out >> 2) + i] = size === 4 ? view.getUint32(4 * i, !file.bigEndian) : view.getUint16(2 * i, !file.bigEndian);
      return n;
    },
    items(item, g, e) {
      const [, el] = element(item, g, e);
      return el && el.items ? el.items.length : -1;
    },
    item(item, g, e, index) {
      const [, el] = element(item, g, e);
      if (!el || !el.items || !el.items[index] || !el.items[index].dataSet) return 0;
      const k = `${item} ${g} ${e} ${index}`;
      if (!byKey.has(k)) {
        items.push(el.items[index].dataSet);
        byKey.set(k, items.length - 1);
      }
      return byKey.get(k);
    },
    length(item, g, e) {
      const [, el] = element(item, g, e);
      return el && !el.items ? el.length : -1;
    },
    words(item, g, e, out, count) {
      const [ds, el] = element(item, g, e);
      if (!el || el.items || el.length !== count * 2 || el.dataOffset + el.length > ds.byteArray.length) return 0;
      const bytes = bytesOf(ds, el);
      HEAPU8.set(bytes, out);
      // Words of a big-endian file are swapped into the host's order; bytes
      // (OB) are little-endian pairs whatever the file.
      if (file.bigEndian && el.vr !== "OB")
        for (let i = 0; i < count; ++i) {
          HEAPU8[out + 2 * i] = bytes[2 * i + 1];
          HEAPU8[out + 2 * i + 1] = bytes[2 * i];
        }
      return 1;
    },
    release() {
      items = [null];
      byKey = new Map();
      file = null;
    },
  };
})();
