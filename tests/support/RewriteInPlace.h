#pragma once

#include <filesystem>
#include <string>

// Another program rewrites a file in place, byte for byte the same size (every `from`
// becomes `to`, of its length), and puts its access and modification times back as they
// were (as `touch -r` on an edited copy and `rsync -a --inplace` can): only its change
// time tells. The rewrite comes after the tick of the file system's clock of the file's
// last change: a change within that tick would change no time of the file. Answers
// whether the file was rewritten so (something to replace found, size and times kept).
//
//     ASSERT_TRUE(rewriteInPlaceTimesKept(report, "hoja 2501 ", "HOJA 2501 "));
bool rewriteInPlaceTimesKept(const std::filesystem::path& file, const std::string& from, const std::string& to);
