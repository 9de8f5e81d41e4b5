// The records program's answer to a call about a path (its --pre-js): each
// such call writes its text into a buffer of the caller's and gives the
// text's whole length, so that a buffer too small is made large enough and
// the call made again. The page and its worker both ask this way.
Module.answerText = (call, path) => {
  for (let room = 4096; ;) {
    const buffer = Module._malloc(room);
    const length = Module.ccall(call, "number", ["string", "number", "number"], [path, buffer, room]);
    const text = length < room ? Module.UTF8ToString(buffer, length) : null;
    Module._free(buffer);
    if (text !== null) return text;
    room = length + 1;
  }
};
