#pragma once

#include <filesystem>
#include <string>

// Another user's file, put at a name of a shared folder by a rename (as anyone who may
// write in the folder can): written beside the name first, then renamed over it. The
// object keeps the file open, so that what the file holds afterwards can be read
// whatever stands at any name by then.
//
//     OutsideFile ajeno(rpt / "00000001.PRN", "AJENO\r\n");
//     reloj.hook = [&] { ajeno.putOnceThere(); };
//     ...
//     EXPECT_EQ(ajeno.bytes(), "AJENO\r\n");   // it did not receive the report
class OutsideFile {
public:
    OutsideFile(std::filesystem::path name, const std::string& bytes);
    OutsideFile(const OutsideFile&) = delete;
    OutsideFile& operator=(const OutsideFile&) = delete;
    ~OutsideFile();

    // Renames the file over its name once something stands at the name (the first call
    // that finds it there); answers whether it has been put there.
    bool putOnceThere();
    bool put() const { return put_; }
    // What the file holds now, read through the descriptor kept.
    std::string bytes() const;

private:
    std::filesystem::path name_;
    std::filesystem::path beside_;
    int fd_ = -1;
    bool put_ = false;
};
