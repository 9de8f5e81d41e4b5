// A dot-matrix printout as a PDF page for today's printers: the dots at the
// size the dot-matrix printer made them (its picture's dots per inch), on
// A4 or Letter paper.
#pragma once
#include <string>

#include "host/pdf/pdf_report.h"
#include "host/picture/picture.h"

// The PDF's bytes; empty, with error set, when it cannot be made. A page
// larger than the paper is shrunk to fit it.
std::string RenderPrintoutPdf(const Picture& page, Paper paper, std::string& error);
