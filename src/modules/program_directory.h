// The directory the running program lies in, from the kernel's link to it:
// where its modules, its spool file and, on a shared machine, nothing of the
// user's are looked for. Empty when the kernel cannot say.
#pragma once
#include <string>

std::string ProgramDirectory();
