// A velmor-pdf table of a version the program was not built for, as a
// module left behind by another installation would give it.
#include "host/pdf/pdf_module_abi.h"
#include "modules/program_module.h"

namespace {
constexpr PdfModuleCalls kCalls{kPdfModuleVersion + 1, nullptr, nullptr};
}  // namespace

VELMOR_MODULE_TABLE(kCalls)
