// The page's records program has its readers linked in: the module a
// reader would load on the desktop is the table already here (DICOM's is
// the page's own, over the npm parser).
#include <string>
#include <string_view>

#include "modules/program_module.h"

extern "C" const void* velmor_aecg_module();
extern "C" const void* velmor_dicom_module();  // dicom_page_module.cpp

const void* LoadProgramModule(const char* name, std::string& error) {
  if (std::string_view(name) == "velmor-aecg") return velmor_aecg_module();
  if (std::string_view(name) == "velmor-dicom") return velmor_dicom_module();
  error = std::string(name) + " is not part of the web page";
  return nullptr;
}
