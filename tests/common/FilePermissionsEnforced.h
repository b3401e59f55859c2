#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// Subjects this thread to file permissions even when it runs as root, by
// lowering the capabilities that override them, until the object goes.
class FilePermissionsEnforced
{
public:
    FilePermissionsEnforced()
    {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0;
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
            lowered[CAP_TO_INDEX(capability)].effective &= ~CAP_TO_MASK(capability);
        m_lowered = ::syscall(SYS_capset, &m_header, lowered) == 0;
    }

    ~FilePermissionsEnforced()
    {
        if (m_lowered)
            ::syscall(SYS_capset, &m_header, m_saved);
    }

    FilePermissionsEnforced(const FilePermissionsEnforced &) = delete;
    FilePermissionsEnforced &operator=(const FilePermissionsEnforced &) = delete;

private:
    __user_cap_header_struct m_header {};
    __user_cap_data_struct m_saved[2] {};
    bool m_lowered = false;
};
