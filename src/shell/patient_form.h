// The patient data form: each stored header field shown, kept or replaced,
// then the confirm menu.
#pragma once
#include <string>

#include "platform/host_port.h"

struct Workstation;

// The clock's date and time as the form offers them, taken once when an
// analysis begins: day, month, hour and minute in two digits, the year in
// as many digits as it has.
struct CurrentDateParts {
  std::string Day, Month, Year, Hour, Minute;
};

CurrentDateParts MakeDateParts(const LocalTime& now);

enum class FormOutcome { GoOn, Again, BackToMainLoop };

// Fills the confirmed header from the patient header and the answers, then
// asks whether all is right.
FormOutcome PatientForm(Workstation& ws, const CurrentDateParts& parts);
