/*
 * Declares the save and PDF-preview handlers; both currently reject every call.
 */
#pragma once
#include "webview/command_call.h"

namespace tarvo {

void save_document_command(CommandCall& call);
void preview_pdf_command(CommandCall& call);

}  // namespace tarvo
