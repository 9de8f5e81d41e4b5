/*
 * Carries a request for a PDF over the plain C boundary and its answer back. On the program's
 * side, the ToAbi functions flatten records into C structs that borrow the caller's memory, and
 * PdfAnswer::Take turns what the module's sinks received into either PDF bytes or an error line.
 * On the module's side, PdfReportCopy and FromAbi rebuild C++ records from those structs before
 * drawing starts. Both directions go through the same field lists, so the two sides agree on what
 * crosses.
 */
#include "host/pdf/pdf_module_abi.h"

// The program's side.

namespace {
void LeadsTo(const LeadPage& value, PdfAbiLeadsHeld& held) {
  PdfAbiLeadPage& c = held.page;
  VELMOR_LEAD_PAGE_FIELDS(VELMOR_MIRROR_TO, LeadPage)
  held.traces.assign(value.traces.size(), {});
  for (std::size_t i = 0; i < value.traces.size(); ++i) MirrorTo(value.traces[i], held.traces[i]);
  held.beats.assign(value.beats.size(), {});
  for (std::size_t i = 0; i < value.beats.size(); ++i) MirrorTo(value.beats[i], held.beats[i]);
  // The pointers are taken only once both vectors have their final size; resizing either
  // afterwards would leave the page pointing at freed memory.
  c.traces = held.traces.data(), c.traceCount = held.traces.size();
  c.beats = held.beats.data(), c.beatCount = held.beats.size();
}

void LeadsFrom(const PdfAbiLeadPage& c, LeadPage& value) {
  VELMOR_LEAD_PAGE_FIELDS(VELMOR_MIRROR_FROM, LeadPage)
  value.traces.assign(c.traceCount, {});
  for (std::size_t i = 0; i < c.traceCount; ++i) MirrorFrom(c.traces[i], value.traces[i]);
  value.beats.assign(c.beatCount, {});
  for (std::size_t i = 0; i < c.beatCount; ++i) MirrorFrom(c.beats[i], value.beats[i]);
}
}  // namespace

PdfAbiReport ToAbi(const PdfReportFacts& value, PdfAbiLeadsHeld& leads) {
  // Zeroed first, so leads stays null for a report without a page of leads.
  PdfAbiReport c{};
  MirrorTo(value.m, c.m);
  MirrorTo(value.header, c.header);
  VELMOR_PDF_REPORT_FIELDS(VELMOR_MIRROR_TO, PdfReportFacts)
  if (value.leads) {
    LeadsTo(*value.leads, leads);
    c.leads = &leads.page;
  }
  return c;
}

PdfAbiPicture ToAbi(const Picture& page) {
  // The indices are not copied: the struct points into page, which must outlive the call.
  PdfAbiPicture out{page.width, page.height, page.index.data(), page.index.size(), {}, page.dpiX, page.dpiY};
  for (std::size_t i = 0; i < page.palette.size(); ++i) {
    // The palette crosses as a flat run of bytes: colour 2 fills bytes 6, 7 and 8.
    out.palette[3 * i] = page.palette[i].r;
    out.palette[3 * i + 1] = page.palette[i].g;
    out.palette[3 * i + 2] = page.palette[i].b;
  }
  return out;
}

int ToAbi(Paper paper) {
  int c;
  MirrorTo(paper, c);
  return c;
}

std::string PdfAnswer::Take(std::string& error) {
  // A lost answer is refused before anything else, so a partly kept PDF is not handed on as a
  // whole one.
  if (pdf_.lost || error_.lost) {
    error = "the PDF could not be drawn: there was no memory to keep it";
    return {};
  }
  // Bytes count as success even if an error line came too; with neither, a fixed line is given so
  // that error is still set.
  if (!pdfBytes_.empty()) return std::move(pdfBytes_);
  error = errorLine_.empty() ? "the PDF could not be drawn: its module gave no answer" : std::move(errorLine_);
  return {};
}

// The module's side.

PdfReportCopy::PdfReportCopy(const PdfAbiReport& c) {
  // Filled in place, because facts has referred to m and header since before this body runs.
  MirrorFrom(c.m, m);
  MirrorFrom(c.header, header);
  PdfReportFacts& value = facts;
  VELMOR_PDF_REPORT_FIELDS(VELMOR_MIRROR_FROM, PdfReportFacts)
  if (c.leads) {
    LeadsFrom(*c.leads, leads);
    // This points at the object's own member, one reason the class cannot be copied.
    facts.leads = &leads;
  }
}

Picture FromAbi(const PdfAbiPicture& page) {
  Picture out;
  out.width = page.width;
  out.height = page.height;
  if (page.indexSize) out.index.assign(page.index, page.index + page.indexSize);
  for (std::size_t i = 0; i < out.palette.size(); ++i)
    out.palette[i] = {page.palette[3 * i], page.palette[3 * i + 1], page.palette[3 * i + 2]};
  out.dpiX = page.dpiX;
  out.dpiY = page.dpiY;
  return out;
}

Paper PaperFromAbi(int c) {
  Paper paper;
  MirrorFrom(c, paper);
  return paper;
}
