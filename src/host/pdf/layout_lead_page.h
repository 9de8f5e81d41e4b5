// The PDF report's page of leads: the record around the analysed strip on
// calibrated ECG paper, landscape, at the first page's 25 mm/s and
// 10 mm/mV on a 1 mm / 5 mm grid with a 1 mV pulse before each row, the
// patient line, the measured lead and the strip's span outlined on it.
#pragma once
#include "host/pdf/layout_page.h"
#include "host/pdf/lead_page.h"
#include "records.h"

// Draws the page, begun at its size, on p.
void DrawLeadPage(const Page& p, const LeadPage& page, const ConfirmedHeader& header);
