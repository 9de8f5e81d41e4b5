// The page's records program has its readers linked in: the module a
// reader would load on the desktop is the table already here.
#include <string>
#include <string_view>

#include "modules/program_module.h"

extern "C" const void* velmor_aecg_module();

const void* LoadProgramModule(const char* name, std::string& error) {
  if (std::string_view(name) == "velmor-aecg") return velmor_aecg_module();
  error = std::string(name) + " is not part of the web page";
  return nullptr;
}
