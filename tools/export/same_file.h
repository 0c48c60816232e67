// same_file.h - an output that is one of the data files being read.
#pragma once
#include <string>

#include "export.h"

// Whether o's output (-o FILE, the file of --report or --xlsx, or standard output when
// it is a file) is one of o.files: the same file (device and inode) when both exist, or
// the same path once links are followed (for a path that does not exist yet, its
// directory followed and its name). Returns 0, or -1 with a message naming both in err;
// nothing is opened or created either way.
int output_is_input(const export_opts &o, std::string *err);
