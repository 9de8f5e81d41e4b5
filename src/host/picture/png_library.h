// libpng (and zlib with it), loaded when the first picture is written: the
// window writes one only for a printout kept as a picture.
#pragma once
#include <png.h>

#include <string>

struct PngCalls {
  decltype(&png_create_write_struct) createWriteStruct;
  decltype(&png_create_info_struct) createInfoStruct;
  decltype(&png_destroy_write_struct) destroyWriteStruct;
  decltype(&png_set_longjmp_fn) setLongjmpFn;
  decltype(&png_init_io) initIo;
  decltype(&png_set_compression_level) setCompressionLevel;
  decltype(&png_set_IHDR) setIhdr;
  decltype(&png_set_PLTE) setPlte;
  decltype(&png_set_pHYs) setPhys;
  decltype(&png_write_info) writeInfo;
  decltype(&png_write_row) writeRow;
  decltype(&png_write_end) writeEnd;
};

// The library's calls, loaded on the first call and kept for the run; null,
// with error set, when libpng cannot be loaded.
const PngCalls* LoadPng(std::string& error);
