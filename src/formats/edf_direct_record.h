// EDF, EDF+, BDF and BDF+ read without EDFlib, from the file's own bytes:
// the same record as EDFlib's reading gives, and the same refusals.
#pragma once
#include <string>

#include "formats/ecg_record.h"

bool OpenEdfRecordDirect(const std::string& path, EcgRecord& record, std::string& error);
