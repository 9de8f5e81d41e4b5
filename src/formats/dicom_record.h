// DICOM waveform ECGs (the 12-lead, general and ambulatory ECG storage
// classes) read through DCMTK.
#pragma once
#include <string>

#include "formats/ecg_record.h"

// A DICOM file: with its 128-byte preamble and "DICM", or a bare data set.
bool OpenDicomRecord(const std::string& path, EcgRecord& record, std::string& error);
// Whether a file begins as a DICOM file does ("DICM" after the preamble).
bool LooksLikeDicom(const std::string& path);
// Whether a file is shown as a record: a DICOM file whose meta header (read
// alone, a few hundred bytes) names one of the ECG storage classes. Images
// and other objects stay plain files.
bool ClaimsDicom(const std::string& path);
