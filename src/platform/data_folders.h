#pragma once
// The application's folders under the user's data and cache folders. What is
// kept there (the web view's storage mirrors the personnel data) is readable
// by the user alone.
#include <string>

namespace tarvo {

struct PrivateFolders {
    std::string data;   // <user data>/<identifier>/webview
    std::string cache;  // <user cache>/<identifier>/webview
};

// Makes every file this process and its web processes create from now on
// private to the user (umask 077), creates the web view's folders with mode
// 0700 and narrows what an earlier version left in the application's folders
// to 0700 (folders) and 0600 (files). Symbolic links are left alone, an
// application folder that is a link included (with a line on the error
// output). What leaves the program (saved documents, started programs) gets
// the user's own umask back explicitly (see startup).
PrivateFolders prepare_private_folders(const std::string& identifier);

}  // namespace tarvo
