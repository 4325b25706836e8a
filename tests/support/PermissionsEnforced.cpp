/*
 * Switches capability bits off in the constructor and back on in the destructor through the raw
 * system calls, which act on the calling thread alone. Both must therefore run on the same thread.
 */
#include "PermissionsEnforced.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <initializer_list>

namespace orvane::test {

namespace {

bool readCapabilities(__user_cap_data_struct (&data)[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capget, &header, data) == 0;
}

bool writeCapabilities(__user_cap_data_struct (&data)[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capset, &header, data) == 0;
}

} // namespace

PermissionsEnforced::PermissionsEnforced() {
    __user_cap_data_struct data[2] = {};
    if (!readCapabilities(data))
        return;
    m_effective[0] = data[0].effective;
    m_effective[1] = data[1].effective;
    // The index picks the word and the mask the bit: CAP_FOWNER is 3, so bit value 8 in word 0.
    for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
        data[CAP_TO_INDEX(capability)].effective &= ~CAP_TO_MASK(capability);
    m_isReduced = writeCapabilities(data);
}

PermissionsEnforced::~PermissionsEnforced() {
    // Read afresh so that only the effective words change.
    __user_cap_data_struct data[2] = {};
    if (!m_isReduced || !readCapabilities(data))
        return;
    data[0].effective = m_effective[0];
    data[1].effective = m_effective[1];
    writeCapabilities(data);
}

} // namespace orvane::test
