#include "main/documents.h"

#include "main/not_available.h"

namespace tarvo {

// Saving and previewing documents arrive in a later version; until then the
// page gets a clear sentence instead of a silent failure.
void save_document_command(CommandCall& call) { call.responder.reject(std::string(kNotAvailable)); }
void preview_pdf_command(CommandCall& call) { call.responder.reject(std::string(kNotAvailable)); }

}  // namespace tarvo
