// The record around an analysed strip, for the PDF report's page of leads:
// each trace's samples as read from the record and where it goes on the
// page, the strip's span and the record's beat labels. Laid out and read by
// the overview (host/overview), drawn with cairo beside the report.
#pragma once
#include <string>
#include <vector>

struct LeadPageTrace {
  std::string name;  // the lead as printed (UTF-8)
  double fromSeconds = 0, toSeconds = 0;  // in the record
  double leftMm = 0, topMm = 0, widthMm = 0, heightMm = 0, baselineMm = 0;
  double rate = 0;          // of the samples below
  double samplesFrom = 0;   // the first sample's time in the record
  std::vector<float> millivolts;  // from the trace's zero (its median)
  bool pulse = false;    // a calibration pulse stands before it
  bool ownLead = false;  // the analysed strip's lead: its span is outlined
};

struct LeadPageBeat {
  double seconds = 0;
  char label = 'N';
};

struct LeadPage {
  double widthMm = 0, heightMm = 0;  // the page, landscape
  bool twelveLead = false;
  std::string recordName, measuredLead;  // UTF-8
  double stripStart = 0, stripSeconds = 0, windowStart = 0, windowSeconds = 0;
  std::vector<LeadPageTrace> traces;
  std::vector<LeadPageBeat> beats;  // those within the window
  int labelTrace = -1;              // the trace that carries the labels; -1: every trace
};
