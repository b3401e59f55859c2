#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// Takes root's override of file permissions away from the calling thread
// while it lives, so that a test run as root meets a file it may not read
// as any other user does. Capabilities are per thread: other threads and
// later tests keep theirs.
class WithoutFileAccessOverride
{
public:
    WithoutFileAccessOverride()
    {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0;
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_reduced = syscall(SYS_capset, &m_header, reduced) == 0;
    }

    ~WithoutFileAccessOverride()
    {
        if (m_reduced)
            syscall(SYS_capset, &m_header, m_saved);
    }

    WithoutFileAccessOverride(const WithoutFileAccessOverride &) = delete;
    WithoutFileAccessOverride &operator=(const WithoutFileAccessOverride &) = delete;

private:
    __user_cap_header_struct m_header {};
    __user_cap_data_struct m_saved[2] {};
    bool m_reduced = false;
};
