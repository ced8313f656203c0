/*
 * Builds an exFAT mount step by step with outside tools: a 64 MiB image, its file system, a loop
 * device, then the FUSE mount. Each step that fails ends the constructor and leaves its reason in
 * why_. device_ and mounted_ record how far it got, so the destructor undoes just those steps, in
 * reverse order.
 */
#include "ExfatThroughFuse.h"

#include "ChildProcess.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Where the super-user's tools stand, looked in after PATH.
constexpr const char* kRootFolders = "/usr/sbin:/sbin";

// Runs `name` with `arguments`: "" when it ended well, else what it said.
std::string run(const std::string& name, const std::vector<std::string>& arguments, std::string* output = nullptr)
{
    const fs::path program = ChildProcess::onPath(name, kRootFolders);
    if (program.empty()) return name + " is not installed";
    // The tool inherits this process's environment unchanged and gets at most 60 s; a nullopt exit
    // code is reported as "still running".
    const auto r = ChildProcess::run(program, arguments, {}, 60s);
    if (output) *output = r.output;
    if (r.exitCode == 0) return {};
    return name + " failed (" + (r.exitCode ? "status " + std::to_string(*r.exitCode) : "still running") + "): "
           + r.output;
}

} // namespace

ExfatThroughFuse::ExfatThroughFuse(const fs::path& image, const fs::path& at) : at_(at)
{
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        why_ = "no /dev/fuse this user may use";
        return;
    }
    if (ChildProcess::onPath("mount.exfat-fuse", kRootFolders).empty()
        || ChildProcess::onPath("mkfs.exfat", kRootFolders).empty()) {
        why_ = "exfat-fuse and exfatprogs are not installed (scripts/setup.sh installs them)";
        return;
    }
    std::error_code ec;
    fs::create_directories(at, ec);
    // Sets the image file's size to 64 MiB, making it when it is not there.
    if (const std::string failed = run("truncate", {"-s", "64M", image.string()}); !failed.empty()) {
        why_ = failed;
        return;
    }
    if (const std::string failed = run("mkfs.exfat", {image.string()}); !failed.empty()) {
        why_ = failed;
        return;
    }
    // exfat-fuse run by the super-user wants a block device: the image on a loop device.
    std::string device;
    // --show prints the device chosen, e.g. "/dev/loop3\n", which the trim below turns into
    // "/dev/loop3".
    if (const std::string failed = run("losetup", {"--find", "--show", image.string()}, &device); !failed.empty()) {
        why_ = failed;
        return;
    }
    while (!device.empty() && (device.back() == '\n' || device.back() == ' ')) device.pop_back();
    // Set before the mount, so a failed mount still has its loop device detached by the
    // destructor.
    device_ = device;
    if (const std::string failed
        = run("mount.exfat-fuse", {"-o", "allow_other,uid=0,gid=0,umask=0", device_, at.string()});
        !failed.empty()) {
        why_ = failed;
        return;
    }
    mounted_ = true;
}

ExfatThroughFuse::~ExfatThroughFuse()
{
    // Unmounted before the loop device is detached; failures here are ignored.
    if (mounted_) run("umount", {at_.string()});
    if (!device_.empty()) run("losetup", {"--detach", device_});
}
