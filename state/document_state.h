#pragma once

#include <cstdint>
#include <string>

namespace kurvo {

// The document: the measurement in the sample store together with its name.
struct DocumentState {
    std::string document_title;  // file name without directory; empty: untitled
    std::string document_path;   // full path of the last completed Open or Save As
    std::string display_name = "(無題)";
    std::string app_title;       // the main window's caption at startup
    std::string window_caption;
    int16_t document_modified = 0;  // -1 true, 0 false
    std::string default_save_name;
    std::string default_file_stem;
    std::string help_file;          // registered at startup
};

}  // namespace kurvo
