// A LeadPage as plain text and back, for handing it between two programs
// that share no memory: the page's records program, which lays it out from
// the record, and the page's workstation program, which draws the report.
#pragma once
#include <optional>
#include <string>

#include "host/pdf/lead_page.h"

std::string LeadPageText(const LeadPage& page);
// None when the text is not one LeadPageText wrote.
std::optional<LeadPage> LeadPageFromText(const std::string& text);
