// Choosing, trying and loading a cardiogram file.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

struct ChooserSettings;
struct Workstation;

// Runs the file chooser, tries the chosen file and loads it. False when the
// user cancelled or the file cannot be opened; then nothing changes.
bool OpenCardiogram(Workstation& ws);
// Fills the patient header and the sample trace from the file; stops the
// program on an input or output failure.
void LoadCardiogram(Workstation& ws, const std::string& path);
// The number in a sample record's text: leading blanks, an optional sign,
// then decimal digits or "$" and hexadecimal digits, and nothing after them.
// Anything else gives 0.
std::int16_t ParseSampleText(std::string_view text);
// The chooser's settings for cardiogram files, made once at start-up.
void FillChooserSettings(ChooserSettings& settings);
// At start-up: notes the directory of the program's own file, where the
// chooser goes back to.
void NoteProgramDir(Workstation& ws);
