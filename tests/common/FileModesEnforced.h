#pragma once

// As root, file modes do not stop a write; lowering the override capabilities for the lifetime of a
// TFileModesEnforced makes a read-only file behave as it does for an ordinary user.

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class TFileModesEnforced
{
public:
    TFileModesEnforced()
    {
        if (geteuid() != 0)
            return;
        header.version = _LINUX_CAPABILITY_VERSION_3;
        if (syscall(SYS_capget, &header, saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {saved[0], saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        active = syscall(SYS_capset, &header, lowered) == 0;
    }
    ~TFileModesEnforced()
    {
        if (active)
            syscall(SYS_capset, &header, saved);
    }
    TFileModesEnforced(const TFileModesEnforced&) = delete;
    TFileModesEnforced& operator=(const TFileModesEnforced&) = delete;

private:
    __user_cap_header_struct header{};
    __user_cap_data_struct saved[2]{};
    bool active = false;
};
