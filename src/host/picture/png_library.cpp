/*
 * Fills a table of libpng functions by looking up their names at run time, so that the PNG writer
 * reaches the library through pointers.
 */
#include "host/picture/png_library.h"

#include "modules/system_library.h"

const PngCalls* LoadPng(std::string& error) {
  static const auto loaded = LoadCalls<PngCalls>("libpng16.so.16", "PNG", [](SystemLibrary& l, PngCalls& c) {
    // The chain stops at the first name not found and returns false; a field added to PngCalls
    // needs its own lookup here.
    return l.Find("png_create_write_struct", c.createWriteStruct) &&
           l.Find("png_create_info_struct", c.createInfoStruct) &&
           l.Find("png_destroy_write_struct", c.destroyWriteStruct) && l.Find("png_set_longjmp_fn", c.setLongjmpFn) &&
           l.Find("png_init_io", c.initIo) && l.Find("png_set_compression_level", c.setCompressionLevel) &&
           l.Find("png_set_IHDR", c.setIhdr) && l.Find("png_set_PLTE", c.setPlte) && l.Find("png_set_pHYs", c.setPhys) &&
           l.Find("png_write_info", c.writeInfo) && l.Find("png_write_row", c.writeRow) &&
           l.Find("png_write_end", c.writeEnd);
  });
  return loaded.Get(error);
}
