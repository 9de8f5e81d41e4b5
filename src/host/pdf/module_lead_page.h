// The PDF report's page of leads: the record around the analysed strip on
// calibrated ECG paper, landscape, at the first page's 25 mm/s and
// 10 mm/mV on a 1 mm / 5 mm grid with a 1 mV pulse before each row, the
// patient line, the measured lead and the strip's span outlined on it.
#pragma once
#include <cairo.h>

#include "host/pdf/lead_page.h"
#include "records.h"

// Draws the page on cr, which counts in millimetres from the page's corner.
void DrawLeadPage(cairo_t* cr, cairo_font_face_t* regular, cairo_font_face_t* bold, const LeadPage& page,
                  const ConfirmedHeader& header);
