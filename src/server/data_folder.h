#pragma once
// The server's files on disk: its data folder and the SQLite database files,
// which hold password hashes and personnel data and are the user's alone.
#include <string>

namespace tarvo::server {

// Creates the data folder when it is missing (the folder itself mode 0700,
// missing parents as usual). An existing folder is used as it is, but only
// when it belongs to the user running the server and nobody else may write
// in it; otherwise the answer is the sentence that says why. "" when usable.
std::string prepare_data_folder(const std::string& path);

// Creates `path` as an empty file of mode 0600 when it does not exist yet, so
// that SQLite, which gives its -wal and -shm files the mode of the database
// file, keeps all three private whatever the umask. "" or the reason.
std::string create_private_file(const std::string& path);

}  // namespace tarvo::server
