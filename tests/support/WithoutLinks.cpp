/*
 * Installs a seccomp BPF filter on the calling process. It first checks the architecture, then the
 * call number: link and linkat get EPERM, renameat2 with RENAME_NOREPLACE in its flags gets
 * EINVAL, and every other call is allowed. The filter is a vector of instructions whose jump
 * offsets count instructions to skip after the jump. Adding or removing a line therefore moves
 * where every earlier branch lands.
 */
#include "WithoutLinks.h"

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cerrno>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#define ZEL_AUDIT_ARCH AUDIT_ARCH_X86_64
#elif defined(__aarch64__)
#define ZEL_AUDIT_ARCH AUDIT_ARCH_AARCH64
#endif

std::string withoutLinks()
{
#ifndef ZEL_AUDIT_ARCH
    return "no seccomp filter is written for this machine's architecture";
#else
    constexpr unsigned kNoReplace = 1; // RENAME_NOREPLACE
    // SECCOMP_RET_ERRNO makes the call fail with the low bits (SECCOMP_RET_DATA) as errno, so
    // answer(EPERM) makes the program see -1 with errno EPERM.
    const auto answer = [](int code) { return static_cast<__u32>(SECCOMP_RET_ERRNO | (static_cast<__u32>(code) & SECCOMP_RET_DATA)); };
    std::vector<sock_filter> filter = {
        // Another architecture's calls (a 32-bit program) go through: their numbers differ.
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, ZEL_AUDIT_ARCH, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
#ifdef SYS_link
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_link, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, answer(EPERM)),
#endif
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_linkat, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, answer(EPERM)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_renameat2, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        // renameat2's flags, its fifth argument (the low half of the word).
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args) + 4 * sizeof(__u64)),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kNoReplace, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, answer(EINVAL)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    // The length is the instruction count, taken from the vector so that it follows the entries
    // compiled in or out by SYS_link.
    const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    // Without new privileges, as an unprivileged process must; the tests' programs change
    // users with setpriv, which needs none.
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return std::string("prctl(PR_SET_NO_NEW_PRIVS): ") + std::strerror(errno);
    // Once installed, a seccomp filter cannot be removed and is inherited across fork and exec, so
    // it lasts for the rest of this process.
    if (::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
        return std::string("prctl(PR_SET_SECCOMP): ") + std::strerror(errno);
    return {};
#endif
}

// The path is the build folder's bin/without_links, built from the ZEL_BINARY_DIR macro.
std::filesystem::path withoutLinksProgram() { return std::filesystem::path(ZEL_BINARY_DIR) / "bin" / "without_links"; }
