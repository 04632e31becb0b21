#pragma once
// The native save dialog: one named file-type filter and a proposed file
// name; the answer is the chosen path, or none when the user closed it.
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tarvo {

struct SaveDialogRequest {
    std::string filter_name;    // "Documento"
    std::string extension;      // without the dot: "pdf" or "xlsx"
    std::string proposed_name;
};

using SaveDialogDone = std::function<void(std::optional<std::string> chosen)>;

class SaveDialog {
public:
    virtual ~SaveDialog() = default;
    // Returns at once; `done` runs exactly once, later, on the main loop.
    virtual void show(SaveDialogRequest request, SaveDialogDone done) = 0;
};

// GTK's file chooser (the desktop portal's dialog where there is one), modal
// on the program's window, opening in the folder last saved to in this run,
// else the user's Documents folder, else the home folder.
std::shared_ptr<SaveDialog> make_gtk_save_dialog();

}  // namespace tarvo
